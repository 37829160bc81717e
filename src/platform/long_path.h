#pragma once
// Every file-system call that takes a path goes through these wrappers, so that paths beyond
// MAX_PATH (260 units) work on every Windows from XP on: the path reaches the system in its
// "\\?\" or "\\?\UNC\" form whatever its length. Paths with no long form (relative, rooted,
// already prefixed) are passed as they are.
#include <windows.h>

#include <string>

// to_long_path's result, or the path itself when it needs no conversion.
std::wstring long_form(const std::wstring& path);

HANDLE lp_CreateFileW(const std::wstring& path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                      DWORD disposition, DWORD flags, HANDLE template_file);
DWORD lp_GetFileAttributesW(const std::wstring& path);
BOOL lp_SetFileAttributesW(const std::wstring& path, DWORD attributes);
BOOL lp_DeleteFileW(const std::wstring& path);
BOOL lp_RemoveDirectoryW(const std::wstring& path);
BOOL lp_CreateDirectoryW(const std::wstring& path, LPSECURITY_ATTRIBUTES security);
BOOL lp_MoveFileExW(const std::wstring& from, const std::wstring& to, DWORD flags);
BOOL lp_CopyFileW(const std::wstring& from, const std::wstring& to, BOOL fail_if_exists);
HANDLE lp_FindFirstFileW(const std::wstring& pattern, WIN32_FIND_DATAW* data);
HANDLE lp_FindFirstFileExW(const std::wstring& pattern, FINDEX_INFO_LEVELS level, void* data,
                           FINDEX_SEARCH_OPS search, void* filter, DWORD flags);
