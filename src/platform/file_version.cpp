#include "platform/file_version.h"

#include "platform/entry_points.h"
#include "platform/fs.h"
#include "platform/long_path.h"

const VS_FIXEDFILEINFO* get_version_info(const wchar_t* path_or_null, std::vector<uint8_t>& buffer, api_error_cb* cb)
{
    buffer.clear();
    std::wstring path;
    if (path_or_null)
        path = path_or_null;
    else if (!get_module_path(path, cb))
        return nullptr;
    // version.dll is not a known DLL: a copy planted beside the setup would be loaded in its place
    // if it were imported.
    const version_functions* api = nullptr;
    if (!get_system_functions(api, cb))
        return nullptr;

    const std::wstring long_path = long_form(path);
    DWORD ignored = 0;
    const DWORD size = api->GetFileVersionInfoSizeW(long_path.c_str(), &ignored);
    if (size == 0) {
        VX_REPORT(cb, "GetFileVersionInfoSize", GetLastError(), path);
        return nullptr;
    }
    buffer.assign(size, 0);
    if (!api->GetFileVersionInfoW(long_path.c_str(), 0, size, buffer.data())) {
        VX_REPORT(cb, "GetFileVersionInfo", GetLastError(), path);
        buffer.clear();
        return nullptr;
    }
    void* fixed = nullptr;
    UINT length = 0;
    // A damaged resource can answer a root block shorter than the record: it is not read.
    if (!api->VerQueryValueW(buffer.data(), L"\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO) || !fixed) {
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
