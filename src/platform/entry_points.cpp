#include "platform/entry_points.h"

#include <iterator>

#include "log/critical_section.h"
#include "platform/system_library.h"

namespace {

entry_points table;

template <typename Pointer>
void look_up(HMODULE module, const char* name, Pointer& pointer)
{
    pointer = reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Only modules already loaded are read: loading by full path needs the library folder, which
// needs IsWow64Process from this very table.
void fill_table()
{
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        look_up(ntdll, "NtSetInformationKey", table.NtSetInformationKey);
        look_up(ntdll, "NtSetInformationThread", table.NtSetInformationThread);
    }
    if (HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll")) {
        look_up(kernel32, "IsWow64Process", table.IsWow64Process);
        look_up(kernel32, "Wow64DisableWow64FsRedirection", table.Wow64DisableWow64FsRedirection);
        look_up(kernel32, "Wow64RevertWow64FsRedirection", table.Wow64RevertWow64FsRedirection);
        look_up(kernel32, "GetSystemWow64DirectoryW", table.GetSystemWow64DirectoryW);
        look_up(kernel32, "SetDefaultDllDirectories", table.SetDefaultDllDirectories);
        look_up(kernel32, "SetDllDirectoryW", table.SetDllDirectoryW);
    }
    if (HMODULE advapi32 = GetModuleHandleW(L"advapi32.dll")) {
        look_up(advapi32, "CreateProcessWithTokenW", table.CreateProcessWithTokenW);
        look_up(advapi32, "RegDeleteKeyExW", table.RegDeleteKeyExW);
    }
}

struct library_entry {
    system_dll id;
    const wchar_t* file_name;
};

constexpr library_entry libraries[] = {
    {system_dll::version, L"version.dll"},   {system_dll::crypt32, L"crypt32.dll"},
    {system_dll::wintrust, L"wintrust.dll"}, {system_dll::riched20, L"RichEd20.dll"},
    {system_dll::msftedit, L"Msftedit.dll"}, {system_dll::msimg32, L"msimg32.dll"},
    {system_dll::gdiplus, L"gdiplus.dll"},
};
constexpr size_t library_count = static_cast<size_t>(system_dll::count);

constexpr bool listed_in_enum_order()
{
    for (size_t i = 0; i < std::size(libraries); ++i) {
        if (static_cast<size_t>(libraries[i].id) != i)
            return false;
    }
    return std::size(libraries) == library_count;
}
static_assert(listed_in_enum_order(), "every system_dll needs its file name, in the order of the enum");

// What the first load of a library left: the module, or the loader's error.
struct library_slot {
    bool tried = false;
    HMODULE module = nullptr;
    DWORD error = 0;
};

library_slot slots[library_count];

critical_section& slots_lock()
{
    static critical_section lock;
    return lock;
}

size_t index_of(system_dll library)
{
    const auto index = static_cast<size_t>(library);
    VX_ASSERT(index < library_count, "system_dll out of range");
    return index;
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

const wchar_t* system_dll_name(system_dll library)
{
    return libraries[index_of(library)].file_name;
}

bool load_system_dll(system_dll library, HMODULE& module, api_error_cb* cb)
{
    const size_t index = index_of(library);
    library_slot slot;
    {
        // Held across the load: a second thread asking for the same library waits for the
        // first load instead of asking the loader again.
        scoped_lock hold(slots_lock());
        library_slot& shared = slots[index];
        if (!shared.tried) {
            shared.module = load_system_library(libraries[index].file_name);
            shared.error = shared.module ? 0 : GetLastError();
            shared.tried = true;
        }
        slot = shared;
    }
    module = slot.module;
    if (!module) {
        VX_REPORT(cb, "LoadLibrary", slot.error, libraries[index].file_name);
        return false;
    }
    return true;
}
