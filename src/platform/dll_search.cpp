#include "platform/dll_search.h"

#include <windows.h>

void restrict_dll_search()
{
    // Neither call exists on every supported system (SetDefaultDllDirectories needs Windows 7
    // with KB2533623 or later, SetDllDirectoryW XP SP1), so both are looked up at run time.
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel)
        return;
    using set_default_fn = BOOL(WINAPI*)(DWORD);
    auto set_default = reinterpret_cast<set_default_fn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (set_default && set_default(LOAD_LIBRARY_SEARCH_SYSTEM32))
        return;
    // Older systems: at least take the current directory out of the search.
    using set_dir_fn = BOOL(WINAPI*)(LPCWSTR);
    auto set_dir = reinterpret_cast<set_dir_fn>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryW")));
    if (set_dir)
        set_dir(L"");
}
