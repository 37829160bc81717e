#pragma once
// Fixtures of the file-system tests: the shared failure collector and scratch folder, and helpers
// that read, write and list through the program's own file-system code.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/api_error.h"
#include "platform/file_handle.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/long_path.h"
#include "platform/path.h"
#include "support/error_collector.h"
#include "support/scratch_folder.h"

inline void remove_tree(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    unique_hfind find(lp_FindFirstFileExW(with_backslash(folder) + L"*", FindExInfoStandard, &data,
                                          FindExSearchNameMatch, nullptr, 0));
    if (find) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring child = with_backslash(folder) + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(child);
            else
                (void)delete_file(child);
        } while (FindNextFileW(find.get(), &data));
    }
    (void)remove_folder(folder);
}

// Every folder below folder (which ends with a backslash), as folder + relative path with a
// trailing backslash, parents before their children.
inline std::vector<std::wstring> folders_below(const std::wstring& folder)
{
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW data;
    unique_hfind find(lp_FindFirstFileExW(folder + L"*", FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0));
    if (!find)
        return found;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L".." || !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        found.push_back(folder + name + L"\\");
        std::vector<std::wstring> below = folders_below(found.back());
        found.insert(found.end(), below.begin(), below.end());
    } while (FindNextFileW(find.get(), &data));
    return found;
}

inline bool write_file(const std::wstring& path, const std::string& bytes)
{
    file_handle file;
    return file.open(path, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL) &&
           file.write(bytes.data(), static_cast<DWORD>(bytes.size()));
}

inline std::string read_file(const std::wstring& path)
{
    file_handle file;
    uint64_t size = 0;
    if (!file.open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0) || !file.size(size))
        return "<unreadable>";
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!bytes.empty() && !file.read_exact(&bytes[0], static_cast<DWORD>(bytes.size())))
        return "<short>";
    return bytes;
}

// The file-system tests' scratch folder: the shared one, which must be gone at the end.
struct fs_scratch_folder : scratch_folder {
    fs_scratch_folder() : scratch_folder(L"vx-fs", scratch_check::removal) {}
};
