#include "platform/entry_points.h"

#include <string>

#include "platform/system_library.h"

namespace {

entry_points table;

template <typename Pointer>
void look_up(HMODULE module, const char* name, Pointer& pointer)
{
    pointer = reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// ntdll, kernel32 and advapi32 are known DLLs, so the bare name is still safe when the system
// directory cannot be read.
HMODULE load_known_library(bool have_folder, const wchar_t* name)
{
    return have_folder ? load_system_library(name) : LoadLibraryW(name);
}

void fill_table()
{
    std::wstring folder;
    const bool have_folder = get_system_folder(folder);

    if (HMODULE ntdll = load_known_library(have_folder, L"ntdll.dll")) {
        look_up(ntdll, "NtSetInformationKey", table.NtSetInformationKey);
        look_up(ntdll, "NtSetInformationThread", table.NtSetInformationThread);
    }
    if (HMODULE kernel32 = load_known_library(have_folder, L"kernel32.dll")) {
        look_up(kernel32, "IsWow64Process", table.IsWow64Process);
        look_up(kernel32, "Wow64DisableWow64FsRedirection", table.Wow64DisableWow64FsRedirection);
        look_up(kernel32, "Wow64RevertWow64FsRedirection", table.Wow64RevertWow64FsRedirection);
        look_up(kernel32, "SetDefaultDllDirectories", table.SetDefaultDllDirectories);
    }
    if (HMODULE advapi32 = load_known_library(have_folder, L"advapi32.dll"))
        look_up(advapi32, "CreateProcessWithTokenW", table.CreateProcessWithTokenW);
}

}  // namespace

void resolve_entry_points()
{
    // A function-local static is filled exactly once, and a thread that arrives meanwhile waits
    // for it instead of reading a half-filled table.
    static const bool filled = (fill_table(), true);
    static_cast<void>(filled);
}

const entry_points& system_entry_points()
{
    return table;
}
