#include "platform/file_version.h"

#include "log/format.h"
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

bool names_product(const wchar_t* path, const wchar_t* product, api_error_cb* cb)
{
    std::vector<uint8_t> buffer;
    const version_functions* api = nullptr;
    if (!get_version_info(path, buffer, cb) || !get_system_functions(api, cb))
        return false;
    // The first language the resource lists is the one the system shows for the file.
    void* found = nullptr;
    UINT length = 0;
    std::wstring name;
    if (api->VerQueryValueW(buffer.data(), L"\\VarFileInfo\\Translation", &found, &length) && found &&
        length >= 2 * sizeof(WORD)) {
        const WORD* language = static_cast<const WORD*>(found);
        const std::wstring key = format(L"\\StringFileInfo\\%04x%04x\\ProductName", language[0], language[1]);
        // The length counts characters, with the terminating zero or without it.
        if (api->VerQueryValueW(buffer.data(), key.c_str(), &found, &length) && found) {
            const wchar_t* text = static_cast<const wchar_t*>(found);
            while (length > 0 && text[length - 1] == L'\0')
                --length;
            name.assign(text, length);
        }
    }
    if (name == product)
        return true;
    VX_REPORT(cb, "$CheckProductName", check_failed, path, name.c_str());
    return false;
}
