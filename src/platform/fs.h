#pragma once
// File-system queries and changes. Every path reaches the system in its long form (long_path.h).
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "log/api_error.h"

// The attributes of a file or folder. A bare drive or share root is answered from its drive type
// (the directory attribute) instead of being queried. Reports "GetFileAttributes" or
// "GetDriveType" (21 for a missing drive, 55 for a missing share) with the path or root queried;
// on failure the attributes are 0.
[[nodiscard]] bool get_attributes(const std::wstring& path, DWORD& attributes, api_error_cb* cb = nullptr);

// True for an existing folder (or drive or share root). Never reports.
[[nodiscard]] bool is_folder(const std::wstring& path);

// True for an existing file; a folder is reported as "$IsFile" 12345 with the path.
[[nodiscard]] bool is_file(const std::wstring& path, api_error_cb* cb = nullptr);

// Creates the folder and every missing folder above it, on a drive or a network share, walking
// the path with its "." and ".." components resolved and doubled separators dropped. created
// (when given) receives each folder actually created, in creation order, in that resolved form
// without a long prefix and with its trailing backslash, so that a rollback can remove them again.
// A file in the way is reported as "$IsAFolder" 12345 and a failed creation as "CreateDirectory",
// both with path as given; path itself being a file as "$IsFolder" 12345 without details.
[[nodiscard]] bool create_folder(const std::wstring& path, std::vector<std::wstring>* created,
                                 api_error_cb* cb = nullptr);

// Deletes a file, read-only or not. A file that disappears between the checks counts as deleted;
// a file missing from the start is reported as "GetFileAttributes".
[[nodiscard]] bool delete_file(const std::wstring& path, api_error_cb* cb = nullptr);

// Removes an empty folder; a folder (or parent) that does not exist counts as removed.
[[nodiscard]] bool remove_folder(const std::wstring& path);

// Moves from over to, replacing it even when it is read-only; the move is written through.
[[nodiscard]] bool replace_file(const std::wstring& from, const std::wstring& to);

// True unless the folder holds at least one entry; a folder that cannot be listed counts as empty.
[[nodiscard]] bool is_folder_empty(const std::wstring& path);

// The temporary folder, with a trailing backslash, created when it is missing.
[[nodiscard]] bool get_temp_folder(std::wstring& path, api_error_cb* cb = nullptr);

// The full path of the running program.
[[nodiscard]] bool get_module_path(std::wstring& path, api_error_cb* cb = nullptr);

// The identity of a file or folder: two paths name the same object when their identities match.
struct file_id {
    uint32_t volume = 0;
    uint32_t index_high = 0;
    uint32_t index_low = 0;
};

inline bool operator==(const file_id& a, const file_id& b)
{
    return a.volume == b.volume && a.index_high == b.index_high && a.index_low == b.index_low;
}

inline bool operator!=(const file_id& a, const file_id& b)
{
    return !(a == b);
}

[[nodiscard]] bool get_file_id(const std::wstring& path, file_id& id, api_error_cb* cb = nullptr);
