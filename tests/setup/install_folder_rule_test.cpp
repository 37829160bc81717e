// The rule of install folders and Start Menu groups, without the system: the Windows folder and
// the longest installed name are given, as the setup passes them from the system and the package.
#include <gtest/gtest.h>

#include <string>

#include "setup/install_folder_rule.h"

namespace {

const std::wstring windows = L"C:\\windows";
constexpr size_t longest = 13;  // "uninstall.dat"

TEST(install_folder_rule, folders_are_refused_or_normalised)
{
    const struct {
        const wchar_t* path;
        folder_verdict verdict;
        const wchar_t* normalised;  // on folder_ok
    } cases[] = {
        {L"C:\\Program Files\\Valmox 2", folder_ok, L"C:\\Program Files\\Valmox 2"},
        {L"C:\\Program Files\\Valmox 2\\", folder_ok, L"C:\\Program Files\\Valmox 2"},
        {L"c:/Custom Place//Valmox", folder_ok, L"c:\\Custom Place\\Valmox"},
        {L"C:\\a\\.\\b\\..\\Valmox", folder_ok, L"C:\\a\\Valmox"},
        {L"C:\\..\\Valmox", folder_ok, L"C:\\Valmox"},  // ".." stays at the root, as Win32 resolves it
        {L"\\\\server\\share\\Valmox 2", folder_ok, L"\\\\server\\share\\Valmox 2"},
        {L"C:\\Windows\\..\\Valmox", folder_ok, L"C:\\Valmox"},
        {L"C:\\Windowsmore\\Valmox", folder_ok, L"C:\\Windowsmore\\Valmox"},  // a name that only begins alike
        {L"", folder_not_full_path, nullptr},
        {L"Valmox 2", folder_not_full_path, nullptr},
        {L"..\\Valmox 2", folder_not_full_path, nullptr},
        {L"\\Valmox 2", folder_not_full_path, nullptr},     // the current drive's root
        {L"C:Valmox 2", folder_not_full_path, nullptr},     // the current folder of drive C
        {L"C:\\Val*mox", folder_not_full_path, nullptr},    // not a valid name
        {L"\\\\.\\C:\\Valmox", folder_not_full_path, nullptr},  // a device path
        {L"\\\\?\\C:\\Valmox", folder_long_form, nullptr},
        {L"\\\\?\\UNC\\server\\share\\Valmox", folder_long_form, nullptr},
        {L"//?/C:/Valmox", folder_long_form, nullptr},
        {L"C:\\", folder_drive_root, nullptr},
        {L"D:", folder_not_full_path, nullptr},
        {L"C:\\Valmox\\..", folder_drive_root, nullptr},
        {L"\\\\server\\share", folder_drive_root, nullptr},
        {L"\\\\server\\share\\x\\..\\", folder_drive_root, nullptr},
        {L"C:\\Windows", folder_in_windows, nullptr},
        {L"c:\\WINDOWS\\", folder_in_windows, nullptr},
        {L"C:\\windows\\system32", folder_in_windows, nullptr},
        {L"C:\\windows\\SysWOW64\\Valmox", folder_in_windows, nullptr},
        {L"C:\\Program Files\\..\\Windows\\Valmox", folder_in_windows, nullptr},
    };
    for (const auto& c : cases) {
        std::wstring normalised = L"stale";
        EXPECT_EQ(check_folder_rule(c.path, windows, longest, normalised), c.verdict) << testing::PrintToString(c.path);
        EXPECT_EQ(normalised, c.normalised ? c.normalised : L"") << testing::PrintToString(c.path);
    }
}

TEST(install_folder_rule, every_installed_path_stays_under_260_units)
{
    // "C:\" and a folder name of n units, then "\" and the longest name: 3 + n + 1 + 13.
    const size_t fits = 259 - 3 - 1 - longest;
    std::wstring normalised;
    EXPECT_EQ(check_folder_rule(L"C:\\" + std::wstring(fits, L'v'), windows, longest, normalised), folder_ok);
    EXPECT_EQ(normalised.size() + 1 + longest, 259u);
    EXPECT_EQ(check_folder_rule(L"C:\\" + std::wstring(fits + 1, L'v'), windows, longest, normalised),
              folder_too_long);
    // What counts is the resolved folder, and a longer name in the package moves the limit.
    EXPECT_EQ(check_folder_rule(L"C:\\x\\..\\" + std::wstring(fits, L'v'), windows, longest, normalised), folder_ok);
    EXPECT_EQ(check_folder_rule(L"C:\\" + std::wstring(fits, L'v'), windows, longest + 1, normalised),
              folder_too_long);
}

TEST(install_folder_rule, the_windows_folder_is_compared_in_its_resolved_form)
{
    std::wstring normalised;
    EXPECT_EQ(check_folder_rule(L"D:\\OS\\Valmox", L"D:\\OS\\", longest, normalised), folder_in_windows);
    EXPECT_EQ(check_folder_rule(L"D:\\OS\\Valmox", L"D:/tmp/../OS", longest, normalised), folder_in_windows);
    // Without an answer from the system there is nothing to compare with.
    EXPECT_EQ(check_folder_rule(L"C:\\Windows\\Valmox", L"", longest, normalised), folder_ok);
}

TEST(install_folder_rule, groups_are_one_folder_name)
{
    for (const wchar_t* good : {L"", L"Valmox 2", L"Norvane tools", L"v.2"})
        EXPECT_TRUE(is_valid_group(good)) << testing::PrintToString(good);
    for (const wchar_t* bad : {L".", L"..", L"..\\..\\Startup", L"Tools\\Valmox", L"Tools/Valmox", L"C:", L"a?b"})
        EXPECT_FALSE(is_valid_group(bad)) << testing::PrintToString(bad);
}

TEST(install_folder_rule, the_longest_name_comes_from_the_package)
{
    file_index files;
    EXPECT_EQ(longest_installed_name(files), longest);  // the undo record at least
    for (const wchar_t* name : {L"license.rtf", L"_signature-block-name.bin", L"a-rather-long-name.exe,64",
                                L"a-rather-long-name.exe,32"}) {
        file_index_entry entry;
        entry.name = name;
        files.entries.push_back(entry);
    }
    // The package's own entries are not written, and the bitness mark is not part of the name.
    EXPECT_EQ(longest_installed_name(files), std::wstring(L"a-rather-long-name.exe").size());
}

}  // namespace
