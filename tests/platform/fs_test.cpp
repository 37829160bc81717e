// File-system queries and changes against the real file system (under Wine), in scratch folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>

#include "fs_scratch.h"
#include "log/utf8.h"

namespace {

// The root of a drive letter that no device stands behind (none of Wine's dosdevices links).
std::wstring missing_drive_root()
{
    // GetLogicalDrives gives a bit mask with bit 0 for A, so Z is bit 25; scanning from Z down to
    // D returns the highest free letter, e.g. with only C and Z in use it returns "Y:\". An empty
    // result means every letter from D to Z is taken, which callers assert against.
    DWORD drives = GetLogicalDrives();
    for (wchar_t letter = L'Z'; letter >= L'D'; --letter) {
        if (!(drives & (1UL << (letter - L'A'))))
            return std::wstring(1, letter) + L":\\";
    }
    return std::wstring();
}

// Takes the text by value and upper-cases each UTF-16 unit with towupper, so spellings can be
// compared without regard to case.
std::wstring upper(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    return text;
}

std::wstring system_root()
{
    std::wstring temp;
    EXPECT_TRUE(get_temp_folder(temp));
    return temp.substr(0, 3);
}

// A present root is checked in three spellings: plain, with the long prefix, and as "C:/" with a
// forward slash. Each must succeed without a record and give exactly the directory attribute with
// no other bit.
TEST(fs, drive_roots_are_folders_from_their_drive_type)
{
    std::wstring root = system_root();
    for (std::wstring path : {root, L"\\\\?\\" + root, root.substr(0, 2) + L"/"}) {
        collect_errors errors;
        DWORD attributes = 0;
        EXPECT_TRUE(get_attributes(path, attributes, &errors)) << to_utf8(path);
        EXPECT_EQ(attributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
        EXPECT_TRUE(errors.records.empty());
        EXPECT_TRUE(is_folder(path));
    }
}

// Each missing drive or share fails in the drive-type query: the code is left as the thread's last
// error and recorded once, with details naming the normalised root, e.g. "\\vx-no-server\share"
// gains a trailing backslash and a bare server becomes "\\vx-no-server\".
TEST(fs, roots_of_missing_drives_and_shares_report_the_drive_type)
{
    std::wstring drive = missing_drive_root();
    ASSERT_FALSE(drive.empty()) << "every drive letter is in use";
    const struct {
        std::wstring path;
        unsigned long code;
        std::wstring root;
    } cases[] = {
        {drive, ERROR_NOT_READY, drive},
        {L"\\\\?\\" + drive, ERROR_NOT_READY, L"\\\\?\\" + drive},
        {L"\\\\vx-no-server\\share", ERROR_DEV_NOT_EXIST, L"\\\\vx-no-server\\share\\"},
        {L"\\\\?\\UNC\\vx-no-server\\share\\", ERROR_DEV_NOT_EXIST, L"\\\\?\\UNC\\vx-no-server\\share\\"},
        {L"\\\\vx-no-server", ERROR_DEV_NOT_EXIST, L"\\\\vx-no-server\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.path));
        collect_errors errors;
        // A nonzero start shows that a failed query clears the attributes instead of leaving them.
        DWORD attributes = 12;
        EXPECT_FALSE(get_attributes(c.path, attributes, &errors));
        EXPECT_EQ(GetLastError(), c.code);
        EXPECT_EQ(attributes, 0UL);
        ASSERT_EQ(errors.records.size(), 1U);
        EXPECT_EQ(errors.records[0].api, "GetDriveType");
        EXPECT_EQ(errors.records[0].code, c.code);
        EXPECT_EQ(errors.records[0].details, to_utf8(c.root));
        EXPECT_FALSE(is_folder(c.path));
    }
}

// is_file explains a no: a folder gives "$IsFile" with check_failed and the path as given, a
// missing path gives the GetFileAttributes failure, and a real file records nothing.
TEST(fs, attributes_and_types_of_files_and_folders)
{
    fs_scratch_folder scratch;
    std::wstring file = scratch / L"file.txt";
    ASSERT_TRUE(write_file(file, "x"));
    std::wstring folder = scratch / L"sub";
    ASSERT_TRUE(create_folder(folder, nullptr));
    std::wstring missing = scratch / L"missing";

    const struct {
        std::wstring path;
        bool folder;
        bool file;
        const char* is_file_report;
    } cases[] = {
        {file, false, true, nullptr},
        {folder, true, false, "$IsFile"},
        {folder + L"\\", true, false, "$IsFile"},
        {L"\\\\?\\" + folder + L"\\", true, false, "$IsFile"},
        {missing, false, false, "GetFileAttributes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.path));
        EXPECT_EQ(is_folder(c.path), c.folder);
        collect_errors errors;
        EXPECT_EQ(is_file(c.path, &errors), c.file);
        if (!c.is_file_report) {
            EXPECT_TRUE(errors.records.empty());
            continue;
        }
        ASSERT_EQ(errors.records.size(), 1U);
        EXPECT_EQ(errors.records[0].api, c.is_file_report);
        if (c.folder) {
            EXPECT_EQ(errors.records[0].code, check_failed);
            EXPECT_EQ(errors.records[0].details, to_utf8(c.path));
        } else {
            EXPECT_EQ(errors.records[0].code, static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
            EXPECT_EQ(errors.records[0].details, to_utf8(missing));
        }
    }
}

// "a" exists beforehand, so only "b" and "c" are listed, in creation order, each with a trailing
// backslash.
TEST(fs, create_folder_lists_exactly_the_folders_it_created)
{
    fs_scratch_folder scratch;
    ASSERT_TRUE(create_folder(scratch / L"a", nullptr));
    std::vector<std::wstring> created;
    collect_errors errors;
    ASSERT_TRUE(create_folder(scratch / L"a\\b\\c", &created, &errors));
    EXPECT_EQ(created, (std::vector<std::wstring>{scratch / L"a\\b\\", scratch / L"a\\b\\c\\"}));
    EXPECT_TRUE(errors.records.empty());
    for (const auto& folder : created)
        EXPECT_TRUE(is_folder(folder));

    // Present already: nothing more is created.
    ASSERT_TRUE(create_folder(scratch / L"a\\b\\c\\", &created, &errors));
    // The list is appended to, not cleared: it still holds the two earlier entries and nothing
    // new.
    EXPECT_EQ(created.size(), 2U);
    // Slashes and the long prefix reach the same folders.
    ASSERT_TRUE(create_folder(L"\\\\?\\" + scratch.path() + L"a/b/d/", &created, &errors));
    // The new folder "d" is listed without the long prefix and with backslashes, although it was
    // asked for through "\\?\" and forward slashes.
    EXPECT_EQ(created.back(), scratch / L"a\\b\\d\\");
}

// "." and ".." are resolved before the walk: only the folders the resolved path names are
// created, and the created list (which rollback removes) holds them by their resolved names.
TEST(fs, create_folder_walks_the_resolved_path)
{
    const struct {
        std::wstring below;  // appended to the scratch folder; "<leaf>" stands for its own name
        std::vector<std::wstring> created;  // below the scratch folder, in creation order
    } cases[] = {
        {L"x\\..\\y", {L"y\\"}},
        {L"x\\..\\y\\", {L"y\\"}},
        {L"p\\.\\q\\\\r\\", {L"p\\", L"p\\q\\", L"p\\q\\r\\"}},
        {L"m/n/../o", {L"m\\", L"m\\o\\"}},
        {L"s\\..\\..\\<leaf>\\t", {L"t\\"}},
        {L"a\\b\\..\\..\\..\\<leaf>\\a\\c\\.", {L"a\\", L"a\\c\\"}},
        {L"u\\v\\..", {L"u\\"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.below));
        fs_scratch_folder scratch;
        std::wstring below = c.below;
        const std::wstring leaf = L"<leaf>";
        // "<leaf>" becomes the scratch folder's own name so a path can climb out with ".." and
        // step back in. scratch.path() ends in a backslash, dropped before taking the last name:
        // for "C:\t\s1\" the name is "s1", so "s\..\..\s1\t" resolves to the scratch folder's "t".
        if (size_t at = below.find(leaf); at != std::wstring::npos) {
            std::wstring own = scratch.path().substr(0, scratch.path().size() - 1);
            below.replace(at, leaf.size(), own.substr(own.find_last_of(L'\\') + 1));
        }
        std::vector<std::wstring> expected;
        for (const std::wstring& folder : c.created)
            expected.push_back(scratch / folder);

        std::vector<std::wstring> created;
        collect_errors errors;
        ASSERT_TRUE(create_folder(scratch.path() + below, &created, &errors));
        EXPECT_TRUE(errors.records.empty());
        EXPECT_EQ(created, expected);
        // Exactly these folders exist under the scratch folder: nothing stray on the way.
        EXPECT_EQ(folders_below(scratch.path()), expected);
    }
}

// "a" is a file, so paths below it fail with "$IsAFolder", while "a" itself fails with "$IsFolder"
// and empty details, also when reached through "x\..".
TEST(fs, create_folder_check_failures)
{
    fs_scratch_folder scratch;
    ASSERT_TRUE(write_file(scratch / L"a", "file in the way"));
    std::wstring drive = missing_drive_root();
    ASSERT_FALSE(drive.empty()) << "every drive letter is in use";
    // The process id keeps these names apart from folders left by other runs; relative and rooted
    // cases differ in details only by their leading number.
    std::wstring relative = L"vx-relative-" + std::to_wstring(GetCurrentProcessId()) + L"\\sub";
    std::wstring rooted = L"\\vx-rooted-" + std::to_wstring(GetCurrentProcessId()) + L"\\sub";
    // Folder creation failures name the path as it was asked for, not the level that failed.
    // A missing drive gives the system's own code: 3 on Windows, 2 under Wine.
    constexpr unsigned long system_error = 0;
    const struct {
        std::wstring path;
        const char* api;
        unsigned long code;
        std::wstring details;
    } cases[] = {
        {scratch / L"a\\b\\c", "$IsAFolder", check_failed, scratch / L"a\\b\\c"},
        {scratch / L"x\\..\\a\\b", "$IsAFolder", check_failed, scratch / L"x\\..\\a\\b"},
        {scratch / L"a", "$IsFolder", check_failed, L""},
        {scratch / L"x\\..\\a", "$IsFolder", check_failed, L""},
        {drive + L"vx\\sub", "CreateDirectory", system_error, drive + L"vx\\sub"},
        {drive + L"vx\\..\\vy\\sub", "CreateDirectory", system_error, drive + L"vx\\..\\vy\\sub"},
        {relative, "$GetPathType", check_failed_2, L"1 " + relative},
        {rooted, "$GetPathType", check_failed_2, L"2 " + rooted},
        {scratch / L"b\\x?y", "$GetPathType", check_failed, scratch / L"b\\x?y"},
        {L"C:vx", "$GetPathType", check_failed, L"C:vx"},
        {L"\\\\vx-no-server", "$GetUncShare", check_failed, L"\\\\vx-no-server"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.path));
        std::vector<std::wstring> created;
        collect_errors errors;
        EXPECT_FALSE(create_folder(c.path, &created, &errors));
        EXPECT_TRUE(created.empty());
        ASSERT_EQ(errors.records.size(), 1U);
        EXPECT_EQ(errors.records[0].api, c.api);
        // For system_error cases only a nonzero code other than check_failed is required, since
        // the system's code differs between platforms.
        if (c.code == system_error) {
            EXPECT_NE(errors.records[0].code, 0UL);
            EXPECT_NE(errors.records[0].code, check_failed);
        } else {
            EXPECT_EQ(errors.records[0].code, c.code);
        }
        EXPECT_EQ(errors.records[0].details, to_utf8(c.details));
    }
    // Not one folder was made on the way, "x" of the paths through ".." included.
    EXPECT_EQ(folders_below(scratch.path()), std::vector<std::wstring>{});
}

// A present root succeeds with an empty list, also when spelled as a subfolder followed by "..",
// which must not create that subfolder. A missing root fails once at GetDriveType, and the details
// name the bare root even when the path went below it.
TEST(fs, create_folder_of_a_root)
{
    std::wstring missing = missing_drive_root();
    ASSERT_FALSE(missing.empty());
    const std::wstring present = system_root();
    const struct {
        std::wstring path;
        bool ok;
        const char* api;  // null: nothing reported
    } cases[] = {
        {present, true, nullptr},
        {present + L"vx-root-test\\..", true, nullptr},
        {missing, false, "GetDriveType"},
        {missing + L"vx\\..", false, "GetDriveType"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.path));
        std::vector<std::wstring> created;
        collect_errors errors;
        EXPECT_EQ(create_folder(c.path, &created, &errors), c.ok);
        // A root is never reported as created, and nothing below it was made.
        EXPECT_TRUE(created.empty());
        EXPECT_FALSE(is_folder(present + L"vx-root-test"));
        if (!c.api) {
            EXPECT_TRUE(errors.records.empty());
            continue;
        }
        ASSERT_EQ(errors.records.size(), 1U);
        EXPECT_EQ(errors.records[0].api, c.api);
        EXPECT_EQ(errors.records[0].code, 21UL);
        EXPECT_EQ(errors.records[0].details, to_utf8(missing));
    }
}

TEST(fs, delete_file_clears_read_only_and_reports_a_missing_file)
{
    fs_scratch_folder scratch;
    std::wstring file = scratch / L"read-only.txt";
    ASSERT_TRUE(write_file(file, "locked"));
    ASSERT_TRUE(lp_SetFileAttributesW(file, FILE_ATTRIBUTE_READONLY));
    collect_errors errors;
    EXPECT_TRUE(delete_file(file, &errors));
    EXPECT_EQ(lp_GetFileAttributesW(file), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(errors.records.empty());

    // The collector is reused; the successful call left it empty, so the one record belongs to
    // this second call.
    EXPECT_FALSE(delete_file(file, &errors));
    ASSERT_EQ(errors.records.size(), 1U);
    EXPECT_EQ(errors.records[0].api, "GetFileAttributes");
    EXPECT_EQ(errors.records[0].code, static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(errors.records[0].details, to_utf8(file));

    // A folder is no file: the deletion itself fails and says so.
    collect_errors folder_errors;
    // Deleting a folder through delete_file fails with a "DeleteFile" record and leaves the folder
    // in place.
    EXPECT_FALSE(delete_file(scratch.path(), &folder_errors));
    ASSERT_EQ(folder_errors.records.size(), 1U);
    EXPECT_EQ(folder_errors.records[0].api, "DeleteFile");
    EXPECT_TRUE(is_folder(scratch.path()));
}

// A missing folder, and one whose parent is missing, count as removed; an empty folder is removed,
// while one with contents fails and keeps them.
TEST(fs, remove_folder_counts_a_missing_folder_as_removed)
{
    fs_scratch_folder scratch;
    ASSERT_TRUE(create_folder(scratch / L"full\\inner", nullptr));
    ASSERT_TRUE(create_folder(scratch / L"empty", nullptr));
    EXPECT_TRUE(remove_folder(scratch / L"missing"));
    EXPECT_TRUE(remove_folder(scratch / L"missing\\below"));
    EXPECT_TRUE(remove_folder(scratch / L"empty"));
    EXPECT_FALSE(is_folder(scratch / L"empty"));
    EXPECT_FALSE(remove_folder(scratch / L"full\\"));
    EXPECT_TRUE(is_folder(scratch / L"full\\inner"));
}

TEST(fs, replace_file_moves_over_a_read_only_target)
{
    fs_scratch_folder scratch;
    std::wstring from = scratch / L"new.bin";
    std::wstring to = scratch / L"old.bin";
    ASSERT_TRUE(write_file(from, "new contents"));
    ASSERT_TRUE(write_file(to, "old"));
    ASSERT_TRUE(lp_SetFileAttributesW(to, FILE_ATTRIBUTE_READONLY));
    // The read-only target is overwritten and the source is gone afterwards.
    EXPECT_TRUE(replace_file(from, to));
    EXPECT_EQ(read_file(to), "new contents");
    EXPECT_EQ(lp_GetFileAttributesW(from), INVALID_FILE_ATTRIBUTES);

    EXPECT_FALSE(replace_file(from, to));  // the source is gone now
    EXPECT_EQ(read_file(to), "new contents");
}

// A missing folder counts as empty, and a trailing separator of either kind gives the same answer.
TEST(fs, folder_emptiness)
{
    fs_scratch_folder scratch;
    ASSERT_TRUE(create_folder(scratch / L"empty", nullptr));
    ASSERT_TRUE(create_folder(scratch / L"with-file", nullptr));
    ASSERT_TRUE(write_file(scratch / L"with-file\\f", ""));
    ASSERT_TRUE(create_folder(scratch / L"with-folder\\sub", nullptr));
    const struct {
        std::wstring path;
        bool empty;
    } cases[] = {
        {scratch / L"empty", true},
        {scratch / L"empty\\", true},
        {scratch / L"with-file", false},
        {scratch / L"with-folder/", false},
        {scratch / L"missing", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_folder_empty(c.path), c.empty) << to_utf8(c.path);
}

TEST(fs, file_identity_is_the_same_for_every_spelling)
{
    fs_scratch_folder scratch;
    std::wstring file = scratch / L"same.txt";
    std::wstring other = scratch / L"other.txt";
    ASSERT_TRUE(write_file(file, "1"));
    ASSERT_TRUE(write_file(other, "2"));
    file_id id;
    ASSERT_TRUE(get_file_id(file, id));
    std::wstring slashed = upper(file);
    std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
    // The same file reached in upper case with forward slashes, or through the long prefix, must
    // give an equal id.
    for (const std::wstring& spelling : {slashed, L"\\\\?\\" + file}) {
        file_id again;
        ASSERT_TRUE(get_file_id(spelling, again)) << to_utf8(spelling);
        EXPECT_TRUE(again == id) << to_utf8(spelling);
    }
    file_id other_id;
    ASSERT_TRUE(get_file_id(other, other_id));
    EXPECT_TRUE(other_id != id);
    file_id folder_id;
    EXPECT_TRUE(get_file_id(scratch.path(), folder_id));
    EXPECT_TRUE(folder_id != id);

    collect_errors errors;
    file_id missing_id;
    EXPECT_FALSE(get_file_id(scratch / L"missing", missing_id, &errors));
    ASSERT_EQ(errors.records.size(), 1U);
    // A missing file fails at CreateFile with ERROR_FILE_NOT_FOUND and its path as details.
    EXPECT_EQ(errors.records[0].api, "CreateFile");
    EXPECT_EQ(errors.records[0].code, static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(errors.records[0].details, to_utf8(scratch / L"missing"));
}

TEST(fs, module_and_temporary_folder)
{
    std::wstring module;
    ASSERT_TRUE(get_module_path(module));
    // The module name is upper-cased, so its case on disk does not matter.
    std::wstring name = upper(module.substr(module.find_last_of(L'\\') + 1));
    EXPECT_EQ(name, L"FS_TEST.EXE");
    EXPECT_TRUE(is_file(module));

    std::wstring temp;
    ASSERT_TRUE(get_temp_folder(temp));
    EXPECT_EQ(temp.back(), L'\\');
    EXPECT_TRUE(is_folder(temp));
    wchar_t system_answer[MAX_PATH + 1] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH + 1, system_answer), 0UL);
    // The system's answer is given a trailing backslash and compared without regard to case.
    EXPECT_EQ(upper(temp), upper(with_backslash(system_answer)));
}

// Six levels of 50 repeated letters plus a backslash add 306 units, so the path passes the
// MAX_PATH limit of 260 and every operation here must work beyond it.
TEST(fs, folders_and_files_beyond_max_path)
{
    fs_scratch_folder scratch;
    std::wstring deep = scratch.path();
    for (int level = 0; level < 6; ++level)
        deep += std::wstring(50, static_cast<wchar_t>(L'a' + level)) + L"\\";
    ASSERT_GT(deep.size(), 300U);
    std::vector<std::wstring> created;
    collect_errors errors;
    ASSERT_TRUE(create_folder(deep, &created, &errors));
    EXPECT_EQ(created.size(), 6U);
    EXPECT_TRUE(errors.records.empty());
    EXPECT_TRUE(is_folder(deep));
    EXPECT_TRUE(is_folder_empty(deep));

    std::wstring file = deep + L"payload.bin";
    std::string payload(100000, '\0');
    // Each byte is i*7+3 truncated to char, e.g. i=37 gives 262, stored as 6; since 7 and 256
    // share no factor the pattern runs through all 256 values, zero bytes included.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>(i * 7 + 3);
    ASSERT_TRUE(write_file(file, payload));
    EXPECT_TRUE(is_file(file));
    EXPECT_FALSE(is_folder_empty(deep));
    EXPECT_EQ(read_file(file), payload);
    file_id id;
    EXPECT_TRUE(get_file_id(file, id));

    EXPECT_TRUE(delete_file(file, &errors));
    EXPECT_FALSE(is_file(file));
    // Folders go deepest first, since remove_folder fails on a folder with contents; the last
    // check shows the top level, created.front(), is gone.
    for (auto folder = created.rbegin(); folder != created.rend(); ++folder)
        EXPECT_TRUE(remove_folder(*folder));
    EXPECT_FALSE(is_folder(created.front()));
    EXPECT_TRUE(errors.records.empty());
}

}  // namespace
