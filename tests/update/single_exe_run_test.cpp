// Whole runs of the real setup named for the update of one executable: with -e, and in the
// elevated copy through its settings file (update.this_exe). Whatever has a version resource used
// to be written over; only an executable whose resource names the product may be.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/file_version.h"
#include "support/file_bytes.h"
#include "support/process_runner.h"
#include "support/scratch_folder.h"

namespace {

std::string utf8(const std::wstring& text)
{
    char buffer[4096] = {};
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, buffer, sizeof buffer, nullptr, nullptr);
    return buffer;
}

std::string version_of(const std::wstring& path)
{
    file_version version;
    return read_file_version(path.c_str(), version) ? version_text(version) : "none";
}

std::wstring names_in(const std::wstring& folder)
{
    std::wstring names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (data.cFileName[0] != L'.')
            names += std::wstring(data.cFileName) + L";";
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

TEST(single_exe_run, only_the_products_own_executable_is_written_over)
{
    scratch_folder folder(L"vx-single-exe");
    const std::wstring app_folder = folder.path() + L"app\\";
    const std::wstring target = app_folder + L"valmox2.exe";
    const std::wstring settings = folder.path() + L"valmox2-setup-00000000c0ffee01.ini";
    ASSERT_TRUE(CreateDirectoryW(app_folder.c_str(), nullptr));
    const struct {
        const char* name;
        const wchar_t* program;  // copied to the target: another product's, or the application 1.80
        bool settings_file;      // named in the elevated copy's settings file, else with -e
        DWORD exit_code;
    } cases[] = {
        {"-e, another product", L"foreign\\valmox2.exe", false, 108u},
        {"update.this_exe, another product", L"foreign\\valmox2.exe", true, 2110u},
        {"-e, the application", L"version-1.80\\valmox2.exe", false, 0u},
        {"update.this_exe, the application", L"version-1.80\\valmox2.exe", true, 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(CopyFileW((bin_folder() + c.program).c_str(), target.c_str(), FALSE));
        const std::string before = read_file_bytes(target);
        ASSERT_NE(version_of(target), "none");
        run_result r;
        if (c.settings_file) {
            ASSERT_TRUE(write_file_bytes(settings, "\xEF\xBB\xBF\r\nupdate.this_exe " + utf8(target) + "\r\nui.mode 3\r\n"));
            r = run_program(bin_folder() + L"valmox2-setup-demo.exe", L"--elevating --update \"" + settings + L"\"");
        } else {
            r = run_program(bin_folder() + L"valmox2-setup-demo.exe", L"-Q -e \"" + target + L"\"");
        }
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exit_code, c.exit_code);
        if (c.exit_code == 0)
            EXPECT_EQ(version_of(target), "1.81.23.0");
        else
            EXPECT_TRUE(read_file_bytes(target) == before) << "the file was written over";
        // Nothing beside it either: no staged copy, nothing kept aside.
        EXPECT_EQ(names_in(app_folder), L"valmox2.exe;");
    }
}

}  // namespace
