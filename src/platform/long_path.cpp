/*
 * Defines the long-path wrappers. Each one converts its path with long_form (move and copy convert
 * both paths), calls the matching system function and returns its result unchanged.
 */
#include "platform/long_path.h"

#include "platform/path.h"

// The converted strings are freed after each call returns; a successful HeapFree leaves the last
// error alone, so callers still read the call's own error code.

std::wstring long_form(const std::wstring& path)
{
    std::wstring converted;
    // to_long_path refuses relative, rooted, device and already long paths, and those are passed
    // on as given.
    if (to_long_path(path, converted))
        return converted;
    return path;
}

HANDLE lp_CreateFileW(const std::wstring& path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                      DWORD disposition, DWORD flags, HANDLE template_file)
{
    // The converted string is a temporary that lives until the end of the full expression, so
    // c_str stays valid for the whole system call.
    return CreateFileW(long_form(path).c_str(), access, share, security, disposition, flags, template_file);
}

DWORD lp_GetFileAttributesW(const std::wstring& path)
{
    return GetFileAttributesW(long_form(path).c_str());
}

BOOL lp_SetFileAttributesW(const std::wstring& path, DWORD attributes)
{
    return SetFileAttributesW(long_form(path).c_str(), attributes);
}

BOOL lp_DeleteFileW(const std::wstring& path)
{
    return DeleteFileW(long_form(path).c_str());
}

BOOL lp_RemoveDirectoryW(const std::wstring& path)
{
    return RemoveDirectoryW(long_form(path).c_str());
}

BOOL lp_CreateDirectoryW(const std::wstring& path, LPSECURITY_ATTRIBUTES security)
{
    return CreateDirectoryW(long_form(path).c_str(), security);
}

BOOL lp_MoveFileExW(const std::wstring& from, const std::wstring& to, DWORD flags)
{
    // Both ends are converted, so a short source and a long target can be mixed freely.
    return MoveFileExW(long_form(from).c_str(), long_form(to).c_str(), flags);
}

BOOL lp_CopyFileW(const std::wstring& from, const std::wstring& to, BOOL fail_if_exists)
{
    return CopyFileW(long_form(from).c_str(), long_form(to).c_str(), fail_if_exists);
}

HANDLE lp_FindFirstFileW(const std::wstring& pattern, WIN32_FIND_DATAW* data)
{
    return FindFirstFileW(long_form(pattern).c_str(), data);
}

HANDLE lp_FindFirstFileExW(const std::wstring& pattern, FINDEX_INFO_LEVELS level, void* data,
                           FINDEX_SEARCH_OPS search, void* filter, DWORD flags)
{
    return FindFirstFileExW(long_form(pattern).c_str(), level, data, search, filter, flags);
}
