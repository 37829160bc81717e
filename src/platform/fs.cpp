#include "platform/fs.h"

#include "platform/handles.h"
#include "platform/long_path.h"
#include "platform/path.h"

namespace {

constexpr DWORD read_extended_attributes = 8;  // FILE_READ_EA: enough to read a file's identity

bool is_directory(DWORD attributes)
{
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The answer of a GetFileAttributesW call that just returned: 0 and a report naming path when it
// failed.
bool store_attributes(DWORD value, const std::wstring& path, DWORD& attributes, api_error_cb* cb)
{
    if (value == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        attributes = 0;
        VX_REPORT(cb, "GetFileAttributes", error, path);
        return false;
    }
    attributes = value;
    return true;
}

bool query_attributes(const std::wstring& path, DWORD& attributes, api_error_cb* cb)
{
    return store_attributes(lp_GetFileAttributesW(path), path, attributes, cb);
}

// GetFileAttributesW fails on a bare "C:\" or "\\server\share\" on some systems (a share root has
// no directory entry of its own), so a root is answered from its drive type instead.
bool get_root_attributes(const path_parts& parts, DWORD& attributes, api_error_cb* cb)
{
    attributes = 0;
    std::wstring root = format_path(parts, path_end::with_backslash);
    UINT drive_type = GetDriveTypeW(root.c_str());
    if (drive_type == DRIVE_REMOTE) {
        // "\\server\share\." is the share root itself; it must stay a short path, because in the
        // "\\?\" form the system would not resolve the "." and would look for an entry named ".".
        path_parts plain = parts;
        plain.prefix = path_prefix_none;
        std::wstring query = format_path(plain, path_end::with_backslash) + L".";
        return store_attributes(GetFileAttributesW(query.c_str()), query, attributes, cb);
    }
    if (drive_type == DRIVE_UNKNOWN || drive_type == DRIVE_NO_ROOT_DIR) {
        DWORD error = parts.type == path_type_drive ? ERROR_NOT_READY : ERROR_DEV_NOT_EXIST;
        SetLastError(error);
        VX_REPORT(cb, "GetDriveType", error, root);
        return false;
    }
    attributes = FILE_ATTRIBUTE_DIRECTORY;
    return true;
}

// One level of create_folder: folder ends with a backslash and its parent exists. Failures name
// requested, the path the caller asked for, which is the one the caller can act on.
bool create_one_folder(const std::wstring& folder, const std::wstring& requested, std::vector<std::wstring>* created,
                       api_error_cb* cb)
{
    if (is_folder(folder))
        return true;
    // The trailing backslash is left out of the call: in the "\\?\" form nothing strips it.
    if (lp_CreateDirectoryW(folder.substr(0, folder.size() - 1), nullptr)) {
        if (created)
            created->push_back(folder);
        return true;
    }
    DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) {
        DWORD attributes = 0;
        if (get_attributes(folder, attributes) && !is_directory(attributes)) {
            VX_REPORT(cb, "$IsAFolder", check_failed, requested);
            return false;
        }
        return true;  // made by someone else in the meantime
    }
    if (error == ERROR_SUCCESS)
        return is_folder(folder);
    VX_REPORT(cb, "CreateDirectory", error, requested);
    return false;
}

// The first folder of a path that create_folder can start from: "C:\" or "\\server\share\".
bool creation_root(const std::wstring& path, const path_parts& parts, std::wstring& root, api_error_cb* cb)
{
    if (parts.type == path_type_drive) {
        root.assign(parts.drive);
        root += L":\\";
        return true;
    }
    if (parts.type != path_type_network) {
        VX_REPORT(cb, "$GetPathType", check_failed_2, static_cast<unsigned long>(parts.type), path);
        return false;
    }
    if (parts.server.empty() || parts.share.empty()) {
        VX_REPORT(cb, "$GetUncShare", check_failed, path);
        return false;
    }
    root = L"\\\\";
    root += parts.server;
    root += L'\\';
    root += parts.share;
    root += L'\\';
    return true;
}

bool is_dot_entry(const wchar_t* name)
{
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// major * 10 + minor, read once: 51 for XP, 60 for Vista, 61 for Windows 7.
int windows_version()
{
    static const int version = [] {
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof info;
        if (!GetVersionExW(&info))
            return 0;
        return static_cast<int>(info.dwMajorVersion * 10 + info.dwMinorVersion);
    }();
    return version;
}

}  // namespace

bool get_attributes(const std::wstring& path, DWORD& attributes, api_error_cb* cb)
{
    path_parts parts;
    bool rooted = parse_path(path, parts) && (parts.type == path_type_drive || parts.type == path_type_network);
    if (!rooted)
        return query_attributes(path, attributes, cb);
    if (parts.components.empty())
        return get_root_attributes(parts, attributes, cb);
    return query_attributes(format_path(parts, path_end::without_backslash), attributes, cb);
}

bool is_folder(const std::wstring& path)
{
    DWORD attributes = 0;
    return get_attributes(path, attributes) && is_directory(attributes);
}

bool is_file(const std::wstring& path, api_error_cb* cb)
{
    DWORD attributes = 0;
    if (!get_attributes(path, attributes, cb))
        return false;
    if (is_directory(attributes)) {
        VX_REPORT(cb, "$IsFile", check_failed, path);
        return false;
    }
    return true;
}

bool create_folder(const std::wstring& path, std::vector<std::wstring>* created, api_error_cb* cb)
{
    DWORD attributes = 0;
    if (get_attributes(path, attributes)) {
        if (is_directory(attributes))
            return true;
        VX_REPORT(cb, "$IsFolder", check_failed);
        return false;
    }
    path_parts parts;
    if (!parse_path(path, parts)) {
        VX_REPORT(cb, "$GetPathType", check_failed, path);
        return false;
    }
    std::wstring folder;
    if (!creation_root(path, parts, folder, cb))
        return false;
    // The walk follows the folders the path names once "." and ".." are resolved, as the system
    // resolves them: "C:\x\..\y" must not leave a stray "C:\x" behind, and the created list
    // (which rollback and the undo record remove again) must hold the names the folders really have.
    resolve_dot_components(parts.components);
    if (parts.components.empty()) {
        // The path names the root itself: it is there, or the drive or share is missing, which
        // get_attributes reports.
        return get_attributes(folder, attributes, cb) && is_directory(attributes);
    }
    for (std::wstring_view name : parts.components) {
        folder += name;
        folder += L'\\';
        if (!create_one_folder(folder, path, created, cb))
            return false;
    }
    return true;
}

bool delete_file(const std::wstring& path, api_error_cb* cb)
{
    DWORD attributes = 0;
    if (!query_attributes(path, attributes, cb))
        return false;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        (void)lp_SetFileAttributesW(path, attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    if (lp_DeleteFileW(path))
        return true;
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND)
        return true;
    VX_REPORT(cb, "DeleteFile", error, path);
    return false;
}

bool remove_folder(const std::wstring& path)
{
    if (lp_RemoveDirectoryW(with_backslash(path)))
        return true;
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool replace_file(const std::wstring& from, const std::wstring& to)
{
    DWORD attributes = 0;
    if (query_attributes(to, attributes, nullptr) && (attributes & FILE_ATTRIBUTE_READONLY))
        (void)lp_SetFileAttributesW(to, attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    return lp_MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool is_folder_empty(const std::wstring& path)
{
    // The basic information level (no short names, so a faster listing) exists from Windows 7 on.
    FINDEX_INFO_LEVELS level = windows_version() >= 61 ? FindExInfoBasic : FindExInfoStandard;
    WIN32_FIND_DATAW data;
    unique_hfind find(
        lp_FindFirstFileExW(with_backslash(path) + L"*", level, &data, FindExSearchNameMatch, nullptr, 0));
    if (!find)
        return true;
    do {
        if (!is_dot_entry(data.cFileName))
            return false;
    } while (FindNextFileW(find.get(), &data));
    return true;
}

bool get_temp_folder(std::wstring& path, api_error_cb* cb)
{
    path.clear();
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), &buffer[0]);
    // A temporary folder longer than the buffer is answered with the size it needs and no text.
    if (length >= buffer.size()) {
        buffer.assign(length, L'\0');
        length = GetTempPathW(static_cast<DWORD>(buffer.size()), &buffer[0]);
        if (length >= buffer.size()) {
            VX_REPORT(cb, "GetTempPath", ERROR_INSUFFICIENT_BUFFER);
            return false;
        }
    }
    if (length == 0) {
        DWORD error = GetLastError();
        VX_REPORT(cb, "GetTempPath", error);
        return false;
    }
    path.assign(buffer.c_str());
    if (path.empty()) {
        VX_REPORT(cb, "$CheckTempPath", check_failed);
        return false;
    }
    path = with_backslash(path);
    return create_folder(path, nullptr, cb);
}

bool get_module_path(std::wstring& path, api_error_cb* cb)
{
    path.clear();
    std::wstring buffer(65536, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size()) {
        // A full buffer means the name was cut off (XP then leaves it unterminated).
        DWORD error = length == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER;
        VX_REPORT(cb, "GetModuleFileName", error);
        return false;
    }
    path.assign(buffer, 0, length);
    return true;
}

bool get_file_id(const std::wstring& path, file_id& id, api_error_cb* cb)
{
    // Backup semantics let folders open too; the sharing leaves the file usable by others.
    unique_hfile file(lp_CreateFileW(path, read_extended_attributes, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) {
        DWORD error = GetLastError();
        VX_REPORT(cb, "CreateFile", error, path);
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.get(), &info)) {
        DWORD error = GetLastError();
        VX_REPORT(cb, "GetFileInformationByHandle", error, path);
        return false;
    }
    id.volume = info.dwVolumeSerialNumber;
    id.index_high = info.nFileIndexHigh;
    id.index_low = info.nFileIndexLow;
    return true;
}
