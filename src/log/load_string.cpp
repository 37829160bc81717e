/*
 * Reads one string-table entry from the running executable's own resources and asserts that it
 * exists.
 */
#include "log/load_string.h"

#include <windows.h>

#include "log/fatal.h"

std::wstring load_string(unsigned id)
{
    wchar_t buffer[1024];
    int n = LoadStringW(GetModuleHandleW(nullptr), id, buffer, 1024);
    VX_ASSERT(n > 0, "missing string-table entry");
    return std::wstring(buffer, static_cast<size_t>(n));
}
