#include "platform/system_library.h"

#include <atomic>

#include "log/fatal.h"

namespace {

std::atomic<unsigned long> loads{0};

}  // namespace

bool get_system_folder(std::wstring& folder)
{
    wchar_t buffer[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        folder.clear();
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
    if (!get_system_folder(path))
        return nullptr;
    path += name;
    ++loads;
    return LoadLibraryW(path.c_str());
}

unsigned long system_library_loads()
{
    return loads.load();
}
