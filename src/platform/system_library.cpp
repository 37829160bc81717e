/*
 * Finds the 32-bit system folder, using the WOW64 query on 64-bit Windows, and builds full library
 * paths from it for LoadLibraryW. Each load attempt is counted in a process-wide atomic counter.
 */
#include "platform/system_library.h"

#include <atomic>

#include "log/fatal.h"
#include "platform/entry_points.h"
#include "platform/wow64.h"

namespace {

std::atomic<unsigned long> loads{0};

}  // namespace

bool get_system_library_folder(std::wstring& folder, api_error_cb* cb)
{
    folder.clear();
    wchar_t buffer[MAX_PATH] = {};
    UINT length = 0;
    const char* api = "GetSystemDirectory";
    // Windows XP before SP2 lacks the WOW64 query, and has no 64-bit edition: 32-bit Windows.
    if (is_wow64()) {
        api = "GetSystemWow64Directory";
        resolve_entry_points();
        const auto wow64_folder = system_entry_points().GetSystemWow64DirectoryW;
        // Set beforehand so that a missing entry point still leaves a meaningful last error for
        // the report below.
        SetLastError(ERROR_PROC_NOT_FOUND);
        length = wow64_folder ? wow64_folder(buffer, MAX_PATH) : 0;
    } else {
        length = GetSystemDirectoryW(buffer, MAX_PATH);
    }
    // A length of MAX_PATH or more is the size the folder would need, so the buffer did not hold a
    // full path.
    if (length >= MAX_PATH) {
        length = 0;
        SetLastError(ERROR_BUFFER_OVERFLOW);
    }
    if (length == 0) {
        // Kept as the last error: load_system_library's caller reports it.
        const DWORD error = GetLastError();
        VX_REPORT(cb, api, error);
        SetLastError(error);
        return false;
    }
    folder.assign(buffer, length);
    if (folder.back() != L'\\')
        folder += L'\\';
    return true;
}

HMODULE load_system_library(const wchar_t* name)
{
    VX_ASSERT(name && *name, "load_system_library: no library name");
    std::wstring path;
    if (!get_system_library_folder(path))
        return nullptr;
    path += name;
    // Counted before the loader is asked, so a failed load still counts.
    ++loads;
    return LoadLibraryW(path.c_str());
}

unsigned long system_library_loads()
{
    return loads.load();
}
