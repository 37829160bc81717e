#include <cstdio>
#include <cwchar>
#include <windows.h>

#include "log/format.h"

std::wstring format(const wchar_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::wstring text = vformat(fmt, args);
    va_end(args);
    return text;
}

std::wstring vformat(const wchar_t* fmt, va_list args)
{
    if (std::wcscmp(fmt, L"%s") == 0) {
        const wchar_t* whole = va_arg(args, const wchar_t*);
        return whole ? std::wstring(whole) : std::wstring();
    }
    constexpr size_t units = 1024;
    wchar_t buffer[units];
    // The runtime's own bounded formatter: Windows conventions for %s, a negative result and no
    // terminator when the text does not fit.
    int n = _vsnwprintf(buffer, units, fmt, args);
    if (n < 0)
        return std::wstring();
    return std::wstring(buffer, static_cast<size_t>(n));
}
