#pragma once
// The one scratch folder of the tests: a fresh folder "<temp>\<name>-<process>-<n>\" for one test,
// removed with everything in it at the end (long paths, read-only files and nested folders
// included). Plain system calls only, so that a test of the program's own file-system code does
// not rely on that code for its fixture.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

enum class scratch_check {
    none,
    removal,  // the test fails when the folder cannot be removed at the end
};

class scratch_folder {
public:
    explicit scratch_folder(const wchar_t* name = L"vx-scratch", scratch_check check = scratch_check::none)
        : check_(check)
    {
        static LONG count = 0;
        wchar_t temp[MAX_PATH + 1] = {};
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        path_ = std::wstring(temp, length) + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(InterlockedIncrement(&count)) + L"\\";
        remove_tree(long_form(path_));
        created_ = CreateDirectoryW(path_.c_str(), nullptr) != FALSE;
    }
    ~scratch_folder()
    {
        remove_tree(long_form(path_));
        if (check_ == scratch_check::removal) {
            EXPECT_EQ(GetFileAttributesW(path_.c_str()), INVALID_FILE_ATTRIBUTES) << "scratch folder left behind";
        }
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;

    bool created() const { return created_; }
    // The folder, with a trailing backslash.
    const std::wstring& path() const { return path_; }
    std::wstring path(const std::wstring& name) const { return path_ + name; }
    std::wstring operator/(const std::wstring& name) const { return path_ + name; }

    // Writes a file of these bytes into the folder and answers its path.
    std::wstring write(const std::wstring& name, const std::string& bytes) const
    {
        const std::wstring file = path_ + name;
        HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
        DWORD done = 0;
        EXPECT_NE(handle, INVALID_HANDLE_VALUE) << "cannot write a scratch file";
        if (handle != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(bytes.empty() || WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &done,
                                                   nullptr));
            CloseHandle(handle);
        }
        return file;
    }

private:
    // "\\?\C:\..." so that folders beyond MAX_PATH below the scratch folder go too.
    static std::wstring long_form(const std::wstring& path) { return L"\\\\?\\" + path; }

    static void remove_tree(const std::wstring& folder)
    {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = data.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                const std::wstring child = folder + name;
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    remove_tree(child + L"\\");
                else
                    DeleteFileW(child.c_str());
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring path_;
    scratch_check check_;
    bool created_ = false;
};

// The names in a folder (given with its backslash), without "." and "..", in the system's order.
inline std::vector<std::wstring> names_in(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}
