#pragma once
// Fixtures of the file-system tests: a failure collector and a scratch folder under the temporary
// folder that is removed with everything in it at the end.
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

class collect_errors final : public api_error_cb {
public:
    void on_error(const api_error& record) override { records.push_back(record); }
    std::vector<api_error> records;
};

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

// A fresh folder "<temp>\vx-fs-<process id>-<n>\" for one test.
class scratch_folder {
public:
    scratch_folder()
    {
        static int count = 0;
        std::wstring temp;
        EXPECT_TRUE(get_temp_folder(temp));
        path_ = temp + L"vx-fs-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count) + L"\\";
        remove_tree(path_);
        EXPECT_TRUE(create_folder(path_, nullptr));
    }
    ~scratch_folder()
    {
        remove_tree(path_);
        EXPECT_FALSE(is_folder(path_)) << "scratch folder left behind";
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;

    // The folder, with a trailing backslash.
    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + name; }

private:
    std::wstring path_;
};
