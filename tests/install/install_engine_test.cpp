// The install engine's building blocks on the real file system and registry under Wine: writing
// whole files with their creation stamps, the folder copy and its roll back, the template with its
// backup, shortcuts, the uninstall registration, and files kept aside.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "setup/creation_stamp.h"
#include "install/folder_copy.h"
#include "setup/kept_files.h"
#include "install/shortcut.h"
#include "setup/uninstall_registration.h"
#include "setup/write_whole_file.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "setup/product.h"
#include "setup/setup_context.h"
#include "support/scratch_folder.h"
#include "support/file_bytes.h"
#include "support/capture_logger.h"
#include "support/error_collector.h"
#include "support/process_runner.h"

namespace {



// Packs the FILETIME creation stamp into one 64-bit count of 100-nanosecond ticks, high word
// shifted up by 32 and the low word ORed in. A path whose attributes cannot be read gives 0, which
// matches no stamp the checks below expect.
uint64_t creation_time(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (uint64_t{data.ftCreationTime.dwHighDateTime} << 32) | data.ftCreationTime.dwLowDateTime;
}


// Whether this file system keeps a creation time that is set: Wine's does not on every host file
// system (there the creation time follows the last change).
bool creation_times_are_kept(const std::wstring& folder)
{
    // The name is appended directly, so the folder is passed with its trailing separator, as the
    // scratch paths are everywhere in this file.
    const std::wstring probe = folder + L"creation-probe";
    if (!write_file_bytes(probe, "p"))
        return false;
    // Only FILE_WRITE_ATTRIBUTES is asked for, which is all SetFileTime needs to set a time.
    HANDLE file = CreateFileW(probe.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Any fixed creation time serves here: the probe only asks whether it reads back unchanged.
    FILETIME wanted{0x12345670u, 0x01D00000u};
    // The last-access and last-write times are passed as null, so only the creation time is set. A
    // failed open counts as not set.
    const bool set = file != INVALID_HANDLE_VALUE && SetFileTime(file, &wanted, nullptr, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    // The expected value is composed the same way creation_time packs its result, so the two
    // compare tick for tick.
    const bool kept = set && creation_time(probe) == ((uint64_t{wanted.dwHighDateTime} << 32) | wanted.dwLowDateTime);
    // The probe is deleted whatever the outcome. The kept_files test calls this on its own scratch
    // folder and then expects names_in to list app.exe alone.
    DeleteFileW(probe.c_str());
    return kept;
}

// Times are in 100-nanosecond ticks, 10,000,000 per second. A stamp made from second s may land in
// s or in s+1, so both that second and the one before are tried. For example, a time of 15,300,000
// is second 1, and the check tries the stamps of 10,000,000 and of 0.
bool is_stamped(uint64_t time)
{
    // Whatever second it lands in, a stamp's sub-second part is the one derived from a second.
    const uint64_t second = time / 10000000;
    return creation_stamp(second * 10000000) == time || creation_stamp((second - 1) * 10000000) == time;
}

// Runs three sizes under the three modes: three bytes, zero bytes over them, then 5 << 20 =
// 5,242,880 bytes. None of these may record an error.
TEST(write_whole_file, writes_whole_contents_and_leaves_nothing_when_it_cannot)
{
    scratch_folder scratch(L"vx-install-write");
    collect_errors errors;
    const std::wstring fresh = scratch.path() + L"fresh.bin";
    ASSERT_TRUE(write_whole_file(fresh, "abc", 3, stamp_mode::when_created, &errors));
    EXPECT_EQ(read_file_bytes(fresh), "abc");
    // Writing zero bytes over "abc" reads back empty, so the old contents are replaced rather than
    // kept past the new end.
    ASSERT_TRUE(write_whole_file(fresh, "", 0, stamp_mode::never, &errors));
    EXPECT_EQ(read_file_bytes(fresh), "");
    std::string large(5 << 20, 'z');
    ASSERT_TRUE(write_whole_file(fresh, large.data(), large.size(), stamp_mode::always, &errors));
    EXPECT_EQ(read_file_bytes(fresh), large);
    EXPECT_TRUE(errors.records.empty());

    // A folder in the way: reported, and nothing is left behind.
    const std::wstring folder = scratch.path() + L"folder";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // A path that is a folder fails at the open, with exactly one record. The folder must still
    // stand afterwards.
    EXPECT_FALSE(write_whole_file(folder, "x", 1, stamp_mode::never, &errors));
    ASSERT_EQ(errors.records.size(), 1u);
    EXPECT_EQ(errors.records[0].api, "CreateFile");
    EXPECT_TRUE(is_folder(folder));
}

TEST(write_whole_file, stamps_by_mode)
{
    scratch_folder scratch(L"vx-install-stamp");
    // Every check below reads creation times back, which means nothing where the file system does
    // not keep them.
    if (!creation_times_are_kept(scratch.path()))
        GTEST_SKIP() << "this file system does not keep creation times";
    collect_errors errors;
    const std::wstring fresh = scratch.path() + L"fresh.bin";
    ASSERT_TRUE(write_whole_file(fresh, "abc", 3, stamp_mode::when_created, &errors));
    EXPECT_TRUE(is_stamped(creation_time(fresh)));

    // Written over: mode 0 leaves the creation time alone, mode -1 never stamps, mode 1 always.
    const std::wstring old = scratch.path() + L"old.bin";
    // Made by the plain helper, so its creation time is whatever the file system gave. That time
    // is the baseline the modes are measured against.
    ASSERT_TRUE(write_file_bytes(old, "previous"));
    const uint64_t before = creation_time(old);
    ASSERT_TRUE(write_whole_file(old, "new", 3, stamp_mode::when_created, &errors));
    EXPECT_EQ(creation_time(old), before);
    ASSERT_TRUE(write_whole_file(old, "", 0, stamp_mode::never, &errors));
    EXPECT_EQ(creation_time(old), before);
    ASSERT_TRUE(write_whole_file(old, "x", 1, stamp_mode::always, &errors));
    EXPECT_TRUE(is_stamped(creation_time(old)));
    EXPECT_TRUE(errors.records.empty());
}

TEST(kept_files, a_rollback_puts_back_what_was_written_over)
{
    scratch_folder scratch(L"vx-install-kept");
    collect_errors errors;
    const std::wstring target = scratch.path() + L"app.exe";
    ASSERT_TRUE(write_file_bytes(target, "user's own bytes"));
    // Marked hidden so the restore can be seen to bring the attribute back along with the bytes.
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN);
    const uint64_t created = creation_time(target);

    kept_files kept;
    // With true, keep also checks that the file may be written over (see the refused test). On
    // success the original is moved out of the target path.
    ASSERT_TRUE(kept.keep(target, true, &errors));
    EXPECT_FALSE(is_file(target));
    ASSERT_TRUE(write_whole_file(target, "installed", 9, stamp_mode::when_created, &errors));
    // Carries the set-aside file's creation time onto the newly written one. Equality is only
    // asserted where the file system keeps creation times.
    EXPECT_TRUE(kept.carry_creation_time(target));
    const bool times_kept = creation_times_are_kept(scratch.path());
    if (times_kept) {
        EXPECT_EQ(creation_time(target), created);
    }

    // The installed file is removed first, as a rollback would, so restore finds the path free.
    ASSERT_TRUE(delete_file(target));
    kept.restore();
    EXPECT_EQ(read_file_bytes(target), "user's own bytes");
    // The archive bit is masked out because writes and renames may set it. What remains must be
    // exactly the hidden attribute.
    EXPECT_EQ(GetFileAttributesW(target.c_str()) & ~DWORD{FILE_ATTRIBUTE_ARCHIVE}, DWORD{FILE_ATTRIBUTE_HIDDEN});
    if (times_kept) {
        EXPECT_EQ(creation_time(target), created);
    }
    // A restore empties the list, so the same object is reused for the second round below.
    EXPECT_EQ(kept.size(), 0u);

    // After a success the kept copy goes and nothing else is touched.
    ASSERT_TRUE(kept.keep(target, true, &errors));
    ASSERT_TRUE(write_file_bytes(target, "installed"));
    kept.discard();
    EXPECT_EQ(read_file_bytes(target), "installed");
    // The scratch folder lists app.exe alone: the set-aside copy is gone, and the probe from
    // creation_times_are_kept was deleted.
    EXPECT_EQ(names_in(scratch.path()), std::vector<std::wstring>{L"app.exe"});
    EXPECT_TRUE(errors.records.empty());
}

TEST(kept_files, a_file_that_could_not_be_written_over_is_refused_untouched)
{
    scratch_folder scratch(L"vx-install-refused");
    const std::wstring read_only = scratch.path() + L"read-only.exe";
    const std::wstring locked = scratch.path() + L"locked.exe";
    ASSERT_TRUE(write_file_bytes(read_only, "ro"));
    ASSERT_TRUE(SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(write_file_bytes(locked, "locked"));
    // Opened with share mode 0, so any other open of this file fails with a sharing violation
    // until the handle is closed.
    HANDLE holder = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    kept_files kept;
    const struct {
        const std::wstring& path;
        unsigned long code;
        const char* api;
    } cases[] = {{read_only, check_failed, "$IsWritable"}, {locked, ERROR_SHARING_VIOLATION, "CreateFile"}};
    for (const auto& c : cases) {
        // A fresh collector for each case, so records[0] is that case's only error.
        collect_errors errors;
        EXPECT_FALSE(kept.keep(c.path, true, &errors));
        ASSERT_EQ(errors.records.size(), 1u);
        EXPECT_EQ(errors.records[0].api, c.api);
        EXPECT_EQ(errors.records[0].code, c.code);
    }
    // Closed before the read-back, which share mode 0 would otherwise block.
    CloseHandle(holder);
    EXPECT_EQ(read_file_bytes(read_only), "ro");
    EXPECT_EQ(read_file_bytes(locked), "locked");
    EXPECT_EQ(kept.size(), 0u);

    // A shortcut is replaced even when read-only: only a rename is asked for.
    collect_errors errors;
    // With false, no writability check is made, so the read-only file is moved aside all the same.
    EXPECT_TRUE(kept.keep(read_only, false, &errors));
    EXPECT_FALSE(is_file(read_only));
    kept.restore();
    EXPECT_EQ(GetFileAttributesW(read_only.c_str()) & ~DWORD{FILE_ATTRIBUTE_ARCHIVE}, DWORD{FILE_ATTRIBUTE_READONLY});
    // The read-only attribute is dropped once checked, so the file is left writable.
    SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(folder_copy, nested_folders_in_insertion_order_with_relative_log_lines)
{
    scratch_folder scratch(L"vx-install-copy");
    const std::wstring source = scratch.path() + L"template\\";
    // No trailing separator here, unlike the failure test below. The copies are still found under
    // destination plus a backslash.
    const std::wstring destination = scratch.path() + L"copy";
    ASSERT_TRUE(create_folder(source + L"a\\b\\", nullptr));
    ASSERT_TRUE(create_folder(source + L"empty\\", nullptr));
    ASSERT_TRUE(write_file_bytes(source + L"top.cfg", "top"));
    ASSERT_TRUE(write_file_bytes(source + L"a\\one.cfg", "one"));
    // This makes a file of one full buffer plus a part. With a 64 KiB buffer, for instance, it is
    // 98,321 bytes: 65,536 in the first buffer, then 32,785.
    std::string large(3 * copy_buffer_size / 2 + 17, 'x');  // more than one buffer
    ASSERT_TRUE(write_file_bytes(source + L"a\\b\\two.cfg", large));

    auto log = ref_ptr<capture_logger>::adopt(new capture_logger);
    collect_errors errors;
    ASSERT_TRUE(copy_folder(source, destination, *log, &errors));
    EXPECT_TRUE(errors.records.empty());
    EXPECT_EQ(read_file_bytes(destination + L"\\top.cfg"), "top");
    EXPECT_EQ(read_file_bytes(destination + L"\\a\\one.cfg"), "one");
    EXPECT_EQ(read_file_bytes(destination + L"\\a\\b\\two.cfg"), large);
    EXPECT_TRUE(is_folder(destination + L"\\empty"));
    // Level 4 shows as a blank.
    EXPECT_TRUE(log->contains("    Creating  a\\\n")) << log->text;
    EXPECT_TRUE(log->contains("    Creating  a\\b\\\n"));
    EXPECT_TRUE(log->contains("    Copying   a\\b\\two.cfg\n"));
    // A subfolder is walked right after its parent, before the parent's later siblings.
    EXPECT_LT(log->text.find("Creating  a\\\n"), log->text.find("Creating  a\\b\\\n"));
    EXPECT_EQ(log->count("Creating"), 3u);
}

TEST(folder_copy, a_failure_removes_everything_the_copy_made)
{
    scratch_folder scratch(L"vx-install-copy-fails");
    const std::wstring source = scratch.path() + L"template\\";
    const std::wstring destination = scratch.path() + L"copy\\";
    ASSERT_TRUE(create_folder(source + L"a\\z\\", nullptr));
    ASSERT_TRUE(write_file_bytes(source + L"a\\first.cfg", "1"));
    ASSERT_TRUE(write_file_bytes(source + L"a\\z\\second.cfg", "2"));
    // The destination already holds a folder where the last file must go.
    ASSERT_TRUE(create_folder(destination + L"a\\z\\second.cfg\\", nullptr));

    auto log = ref_ptr<capture_logger>::adopt(new capture_logger);
    collect_errors errors;
    EXPECT_FALSE(copy_folder(source, destination, *log, &errors));
    ASSERT_FALSE(errors.records.empty());
    // The last record is the failed open of second.cfg. Earlier records may come from the rollback
    // or the copy.
    EXPECT_EQ(errors.records.back().api, "CreateFile");
    // The file written before the failure is gone again; the folders that were there stay.
    EXPECT_FALSE(is_file(destination + L"a\\first.cfg"));
    EXPECT_TRUE(is_folder(destination + L"a\\z\\second.cfg"));
}

TEST(shortcut, a_stale_or_read_only_link_is_replaced_and_resolves_to_its_target)
{
    // COM is needed both by create_shortcut and by the read-back below. The inner block ends the
    // scratch folder before CoUninitialize.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    {
        scratch_folder scratch(L"vx-install-link");
        const std::wstring link = scratch.path() + L"Valmox 2.lnk";
        const std::wstring target = scratch.path() + L"valmox2.exe";
        ASSERT_TRUE(write_file_bytes(target, "MZ"));
        // Plain bytes rather than a link, made read-only, stand at the link path. The call must
        // still replace them.
        ASSERT_TRUE(write_file_bytes(link, "stale"));
        ASSERT_TRUE(SetFileAttributesW(link.c_str(), FILE_ATTRIBUTE_READONLY));
        collect_errors errors;
        ASSERT_TRUE(create_shortcut(link, target, L"Valmox 2", L"", &errors));
        EXPECT_TRUE(errors.records.empty());

        IShellLinkW* shell_link = nullptr;
        ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                               reinterpret_cast<void**>(&shell_link))));
        IPersistFile* file = nullptr;
        ASSERT_TRUE(SUCCEEDED(shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
        // A fresh shell link object loads the saved file, so the path and description come from
        // disk.
        ASSERT_TRUE(SUCCEEDED(file->Load(link.c_str(), STGM_READ)));
        wchar_t resolved[MAX_PATH] = {};
        wchar_t description[MAX_PATH] = {};
        EXPECT_TRUE(SUCCEEDED(shell_link->GetPath(resolved, MAX_PATH, nullptr, 0)));
        EXPECT_TRUE(SUCCEEDED(shell_link->GetDescription(description, MAX_PATH)));
        // Compared without case, as Windows paths are.
        EXPECT_EQ(_wcsicmp(resolved, target.c_str()), 0) << resolved;
        EXPECT_STREQ(description, L"Valmox 2");
        file->Release();
        shell_link->Release();

        // A folder where the link must go fails the save.
        const std::wstring blocked = scratch.path() + L"blocked.lnk";
        ASSERT_TRUE(CreateDirectoryW(blocked.c_str(), nullptr));
        // The same collector is reused, so the save failure is taken from back().
        EXPECT_FALSE(create_shortcut(blocked, target, L"Valmox 2", L"", &errors));
        ASSERT_FALSE(errors.records.empty());
        EXPECT_EQ(errors.records.back().api, "IPersistFile::Save");
    }
    CoUninitialize();
}


// The registration writes the product's real keys under HKEY_CURRENT_USER: the fixture removes
// them before and after.
class registration : public testing::Test {
protected:
    void SetUp() override { remove_keys(); }
    void TearDown() override { remove_keys(); }
    // The results are discarded because the keys are usually absent. Removing them before and
    // after keeps a previous run's leftovers out of each test.
    static void remove_keys()
    {
        (void)reg_delete_key(HKEY_CURRENT_USER, product::uninstall_key, view());
        (void)reg_delete_key(HKEY_CURRENT_USER, file_class_key, view());
    }
    // A 32-bit process under WOW64 asks for the 64-bit registry view; otherwise 0 leaves the
    // default view.
    static uint32_t view()
    {
        BOOL wow64 = FALSE;
        IsWow64Process(GetCurrentProcess(), &wow64);
        return wow64 ? KEY_WOW64_64KEY : 0;
    }
};

TEST_F(registration, eight_values_from_the_installed_version)
{
    scratch_folder scratch(L"vx install reg");  // a blank in the path: the command is quoted
    setup_context2 ctx;
    ctx.registry_view = view();
    ctx.install_dir = scratch.path();
    ctx.app_path = scratch.path() + L"valmox2.exe";
    // A real executable from the build folder is copied, because the display name and version are
    // read from its version resource.
    ASSERT_TRUE(CopyFileW((bin_folder() + L"valmox2.exe").c_str(), ctx.app_path.c_str(), FALSE));

    std::wstring display_name;
    ASSERT_TRUE(register_uninstall(ctx, HKEY_CURRENT_USER, display_name, false));
    EXPECT_EQ(display_name, L"Valmox 2 / Release 81.23");

    std::vector<registry_value> values;
    ASSERT_TRUE(reg_read_values(HKEY_CURRENT_USER, product::uninstall_key, view(), values));
    const struct {
        const wchar_t* name;
        std::wstring text;  // REG_SZ, stored without a terminating zero
        DWORD number;       // REG_DWORD when text is empty
    } expected[] = {
        {L"InstallLocation", scratch.path(), 0},
        {L"DisplayName", L"Valmox 2 / Release 81.23", 0},
        {L"DisplayIcon", scratch.path() + L"valmox2.exe,0", 0},
        {L"DisplayVersion", L"81.23.0", 0},
        {L"UninstallString", L"\"" + scratch.path() + L"uninstall.exe\"", 0},
        {L"NoModify", L"", 1},
        {L"NoRepair", L"", 1},
        {L"Publisher", L"Norvane SA", 0},
    };
    // Exactly the eight listed values, no more, are under the key.
    ASSERT_EQ(values.size(), 8u);
    for (const auto& e : expected) {
        SCOPED_TRACE(testing::Message() << std::string(e.name, e.name + wcslen(e.name)));
        const registry_value* found = nullptr;
        // There is no break: the last value with a matching name wins, and names are unique within
        // a key.
        for (const registry_value& v : values)
            found = v.name == e.name ? &v : found;
        ASSERT_NE(found, nullptr);
        if (e.text.empty()) {
            EXPECT_EQ(found->type, DWORD{REG_DWORD});
            ASSERT_EQ(found->data.size(), 4u);
            // data holds raw bytes, four for a DWORD. On little-endian x86 the value 1 begins with
            // the byte 1.
            EXPECT_EQ(found->data[0], e.number);
            continue;
        }
        EXPECT_EQ(found->type, DWORD{REG_SZ});
        // The count given leaves the zero unit out; the system itself adds one when the unit after
        // the counted text is zero, as it is behind every string's storage.
        const size_t bytes = e.text.size() * 2;
        ASSERT_TRUE(found->data.size() == bytes || (found->data.size() == bytes + 2 && found->data[bytes] == 0 &&
                                                     found->data[bytes + 1] == 0))
            << found->data.size();
        EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(found->data.data()), e.text.size()), e.text);
    }

    // The class gets its default value when created, and an existing class keeps its own.
    std::wstring class_name;
    ASSERT_TRUE(reg_get_string(HKEY_CURRENT_USER, file_class_key, L"", class_name, view()));
    EXPECT_EQ(class_name, L"vlx_config_file");
    // Overwrites the class's default value before registering again with true. The value found
    // afterwards shows the registration left it alone.
    ASSERT_TRUE(reg_set_string(HKEY_CURRENT_USER, file_class_key, L"", L"someone_else", view()));
    ASSERT_TRUE(register_uninstall(ctx, HKEY_CURRENT_USER, display_name, true));
    ASSERT_TRUE(reg_get_string(HKEY_CURRENT_USER, file_class_key, L"", class_name, view()));
    EXPECT_EQ(class_name, L"someone_else");
}

TEST_F(registration, an_executable_without_a_version_fails_before_any_value)
{
    scratch_folder scratch(L"vx-install-reg-noversion");
    setup_context2 ctx;
    ctx.registry_view = view();
    ctx.install_dir = scratch.path();
    ctx.app_path = scratch.path() + L"valmox2.exe";
    // Bytes that carry no version resource, so the version query fails at its first call.
    ASSERT_TRUE(write_file_bytes(ctx.app_path, "MZ not really"));
    std::wstring display_name;
    EXPECT_FALSE(register_uninstall(ctx, HKEY_CURRENT_USER, display_name, false));
    EXPECT_EQ(ctx.errors().last().api, "GetFileVersionInfoSize");
    // The uninstall key is absent, so nothing was written before the failure.
    EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, product::uninstall_key, view()));
}

}  // namespace
