#include "platform/file_version.h"

#include "platform/fs.h"
#include "platform/long_path.h"
#include "platform/system_library.h"

namespace {

// version.dll is not a known DLL: a copy planted beside the setup would be loaded in its place
// if it were imported, so it is loaded from the system directory when first needed.
struct version_api {
    DWORD(WINAPI* size)(LPCWSTR file, LPDWORD handle) = nullptr;
    BOOL(WINAPI* read)(LPCWSTR file, DWORD handle, DWORD length, LPVOID data) = nullptr;
    BOOL(WINAPI* query)(LPCVOID block, LPCWSTR sub_block, LPVOID* buffer, PUINT length) = nullptr;
    DWORD load_error = 0;
};

template <typename Pointer>
void look_up(HMODULE module, const char* name, Pointer& pointer)
{
    pointer = reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const version_api& load_version_api()
{
    static const version_api api = [] {
        version_api loaded;
        HMODULE module = load_system_library(L"version.dll");
        if (!module) {
            loaded.load_error = GetLastError();
            return loaded;
        }
        look_up(module, "GetFileVersionInfoSizeW", loaded.size);
        look_up(module, "GetFileVersionInfoW", loaded.read);
        look_up(module, "VerQueryValueW", loaded.query);
        return loaded;
    }();
    return api;
}

const version_api* version_functions(api_error_cb* cb)
{
    const version_api& api = load_version_api();
    if (!api.size || !api.read || !api.query) {
        if (api.load_error != 0)
            VX_REPORT(cb, "LoadLibrary", api.load_error, L"version.dll");
        else
            VX_REPORT(cb, "$GetProcAddress", check_failed, "version.dll");
        return nullptr;
    }
    return &api;
}

}  // namespace

const VS_FIXEDFILEINFO* get_version_info(const wchar_t* path_or_null, std::vector<uint8_t>& buffer, api_error_cb* cb)
{
    buffer.clear();
    std::wstring path;
    if (path_or_null)
        path = path_or_null;
    else if (!get_module_path(path, cb))
        return nullptr;
    const version_api* api = version_functions(cb);
    if (!api)
        return nullptr;

    const std::wstring long_path = long_form(path);
    DWORD ignored = 0;
    const DWORD size = api->size(long_path.c_str(), &ignored);
    if (size == 0) {
        VX_REPORT(cb, "GetFileVersionInfoSize", GetLastError(), path);
        return nullptr;
    }
    buffer.assign(size, 0);
    if (!api->read(long_path.c_str(), 0, size, buffer.data())) {
        VX_REPORT(cb, "GetFileVersionInfo", GetLastError(), path);
        buffer.clear();
        return nullptr;
    }
    void* fixed = nullptr;
    UINT length = 0;
    // A damaged resource can answer a root block shorter than the record: it is not read.
    if (!api->query(buffer.data(), L"\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO) || !fixed) {
        VX_REPORT(cb, "VerQueryValue", GetLastError(), path);
        buffer.clear();
        return nullptr;
    }
    return static_cast<const VS_FIXEDFILEINFO*>(fixed);
}

bool read_file_version(const wchar_t* path_or_null, file_version& version, api_error_cb* cb)
{
    std::vector<uint8_t> buffer;
    const VS_FIXEDFILEINFO* info = get_version_info(path_or_null, buffer, cb);
    if (!info)
        return false;
    version.parts[0] = HIWORD(info->dwFileVersionMS);
    version.parts[1] = LOWORD(info->dwFileVersionMS);
    version.parts[2] = HIWORD(info->dwFileVersionLS);
    version.parts[3] = LOWORD(info->dwFileVersionLS);
    return true;
}
