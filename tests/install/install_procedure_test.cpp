// The install procedure in process under Wine, from the demo package's real file index: what a
// successful installation leaves (files, undo lists, undo record, registration, status texts), and
// that a failing step or a cancel request leaves the machine as it was, files written over
// included.
#include <gtest/gtest.h>

#include <windows.h>

#include <sddl.h>

#include <string>
#include <vector>

#include "kept_folder_security.h"
#include "install/install_procedure.h"
#include "install/install_worker.h"
#include "setup/undo_record.h"
#include "log/utf8.h"
#include "package/archive_parse.h"
#include "package/archive_reader.h"
#include "platform/folder_rights.h"
#include "platform/fs.h"
#include "platform/long_path.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "platform/special_folder.h"
#include "platform/wow64.h"
#include "setup/product.h"
#include "setup/settings_sets.h"
#include "setup/setup_context.h"
#include "setup/uninstall_registration.h"
#include "support/file_bytes.h"
#include "support/missing_keys.h"
#include "support/capture_logger.h"
#include "support/process_runner.h"

namespace {



std::string texts(const std::deque<std::wstring>& queue)
{
    std::wstring all;
    for (const std::wstring& text : queue)
        all += text;
    return to_utf8(all);
}

// One installation of the demo package for the current user into a scratch folder, with its own
// Start Menu group; the fixture removes the product's keys and the group before and after.
class install_run : public testing::Test {
protected:
    void SetUp() override
    {
        log_ = ref_ptr<capture_logger>::adopt(new capture_logger);
        ctx_.set_logger(log_.get());
        ctx_.wow64 = is_wow64();
        ctx_.registry_view = ctx_.wow64 ? KEY_WOW64_64KEY : 0;
        ASSERT_TRUE(load_file_index(bin_folder() + L"valmox2-setup-demo.exe", ctx_.files));
        ASSERT_TRUE(get_special_folder(2, programs_));
        group_ = L"Valmox 2 test " + std::to_wstring(GetCurrentProcessId());
        settings_.path = scratch_.path() + L"Valmox 2";
        settings_.group = group_;
        clean();
        ASSERT_TRUE(ctx_.disable_fs_redirection());  // reverted by the context
    }
    void TearDown() override
    {
        clean();
        ctx_.set_logger(nullptr);
    }
    void clean()
    {
        (void)reg_delete_key(HKEY_CURRENT_USER, product::uninstall_key, ctx_.registry_view);
        (void)reg_delete_key(HKEY_CURRENT_USER, product::settings_key, ctx_.registry_view);
        const std::wstring group = with_backslash(programs_) + group_ + L"\\";
        (void)delete_file(group + L"Valmox 2.lnk");
        (void)remove_folder(group);
    }
    // Runs the procedure on its worker, with a listener that takes the status texts.
    bool install()
    {
        status_.window = listener_;
        status_.paced = false;
        install_job job{settings_, ctx_, status_};
        const bool ok = run_install_and_wait(job);
        status_texts_ = texts(take_status(status_));
        return ok;
    }
    std::wstring group_folder() const { return with_backslash(programs_) + group_ + L"\\"; }

    scratch_folder scratch_{L"vx-install-procedure"};
    ref_ptr<capture_logger> log_;
    setup_context2 ctx_;
    uint32_t ui_mode_ = ui_hidden;
    bool ui_console_ = false;
    install_settings settings_{ui_mode_, ui_console_, false};
    status_channel status_{settings_.status_queue};
    // Any window will do for the notices: nothing here reads them, the texts are taken after.
    HWND listener_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    std::wstring programs_;
    std::wstring group_;
    std::string status_texts_;
};

TEST_F(install_run, installs_records_and_registers)
{
    // The keys that the registration and the licence record create around their own are recorded
    // before them (the uninstaller goes backwards); those that were there already are not.
    std::vector<std::wstring> keys;
    for (const wchar_t* key : {product::uninstall_key, file_class_key, product::settings_key}) {
        const std::vector<std::wstring> missing = missing_keys(HKEY_CURRENT_USER, key, ctx_.registry_view);
        keys.insert(keys.end(), missing.begin(), missing.end());
    }
    ASSERT_TRUE(install()) << log_->text;
    const std::wstring dir = settings_.path;  // normalised with its backslash
    ASSERT_EQ(dir, scratch_.path() + L"Valmox 2\\");
    EXPECT_EQ(settings_.exe_bitness, ctx_.wow64 ? 64u : 32u);

    // Every entry of the right bitness, byte for byte, under its installed name.
    std::string expected;
    ASSERT_TRUE(extract_file(ctx_.files, ctx_.wow64 ? L"valmox2.exe,64" : L"valmox2.exe,32", expected));
    EXPECT_EQ(read_file_bytes(dir + L"valmox2.exe"), expected);
    ASSERT_TRUE(extract_file(ctx_.files, L"license.rtf", expected));
    EXPECT_EQ(read_file_bytes(dir + L"license.rtf"), expected);
    EXPECT_FALSE(is_file(dir + L"valmox2.exe,32"));
    EXPECT_FALSE(is_file(dir + L"valmox2.exe,64"));

    // The record lists itself and is exactly the lists' text.
    const std::string record = read_file_bytes(dir + L"uninstall.dat");
    EXPECT_EQ(record, to_utf8(build_undo_record(ctx_.undo)));
    const std::vector<std::wstring> folders = {dir, dir, group_folder(), group_folder()};
    EXPECT_EQ(ctx_.undo.d, folders);
    ASSERT_EQ(ctx_.undo.f.size(), 8u);
    EXPECT_EQ(ctx_.undo.f[6], group_folder() + L"Valmox 2.lnk");
    EXPECT_EQ(ctx_.undo.f[7], dir + L"uninstall.dat");
    EXPECT_EQ(ctx_.undo.k, keys);
    EXPECT_TRUE(ctx_.undo.K.empty());

    std::wstring name;
    ASSERT_TRUE(reg_get_string(HKEY_CURRENT_USER, product::uninstall_key, L"DisplayName", name, ctx_.registry_view));
    EXPECT_EQ(name, L"Valmox 2 / Release 81.23");

    // Each open status line is closed, the success line names the release.
    EXPECT_NE(status_texts_.find("Creating program directory ... \tok\r\nExtracting files...\r\n"), std::string::npos)
        << status_texts_;
    EXPECT_NE(status_texts_.find("        valmox2.exe ... \tok\r\n"), std::string::npos);
    EXPECT_NE(status_texts_.find("Setting up the uninstaller ... \tok\r\nok\r\n"), std::string::npos);
    EXPECT_NE(status_texts_.find("\r\nValmox 2 / Release 81.23 has been successfully installed on your system.\r\n"),
              std::string::npos);
    EXPECT_TRUE(log_->contains("3 Commencing installation...\n"));
    EXPECT_TRUE(log_->contains("2 Completed\n"));
}

TEST_F(install_run, a_failing_step_leaves_everything_as_it_was)
{
    // A reinstall over a folder that holds a file of the user's under an installed name, and a
    // folder where the shortcut must go: the shortcut step fails after the files were written.
    const std::wstring dir = scratch_.path() + L"Valmox 2\\";
    ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
    ASSERT_TRUE(write_file_bytes(dir + L"license.rtf", "the user's own licence notes"));
    ASSERT_TRUE(create_folder(group_folder() + L"Valmox 2.lnk\\", nullptr));

    EXPECT_FALSE(install());
    EXPECT_EQ(read_file_bytes(dir + L"license.rtf"), "the user's own licence notes");
    EXPECT_FALSE(is_file(dir + L"valmox2.exe"));
    EXPECT_FALSE(is_file(dir + L"uninstall.dat"));
    EXPECT_TRUE(is_folder(dir));  // it was there before
    EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, product::uninstall_key, ctx_.registry_view));
    EXPECT_TRUE(log_->contains("0 Reversing changes...\n"));
    EXPECT_TRUE(log_->contains("0 Installation FAILED\n"));
    EXPECT_NE(status_texts_.find("failed\r\nReversing changes ... \tok\r\n\r\nInstallation FAILED\r\n"),
              std::string::npos)
        << status_texts_;
    (void)remove_folder(group_folder() + L"Valmox 2.lnk\\");
}

TEST_F(install_run, a_read_only_record_that_was_there_survives_the_rollback)
{
    // The record may not be written over, so its step fails after the files were written; the
    // rollback deletes what the run wrote and must leave the record it found, bytes and attribute.
    const std::wstring dir = scratch_.path() + L"Valmox 2\\";
    const std::wstring record = dir + L"uninstall.dat";
    const std::string bytes = "f: C:\\Tools\\kept.txt\n";
    ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
    ASSERT_TRUE(write_file_bytes(record, bytes));
    ASSERT_TRUE(SetFileAttributesW(record.c_str(), FILE_ATTRIBUTE_READONLY));

    EXPECT_FALSE(install());
    EXPECT_TRUE(log_->contains("$IsWritable")) << log_->text;
    EXPECT_EQ(read_file_bytes(record), bytes);
    EXPECT_EQ(GetFileAttributesW(record.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY),
              DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(is_file(dir + L"valmox2.exe"));
    EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, product::uninstall_key, ctx_.registry_view));
}

// Plays the progress page's Cancel button: once the files are being written, the request is set.
DWORD WINAPI cancel_when_extracting(void* parameter)
{
    auto& run = *static_cast<std::pair<status_channel*, install_settings*>*>(parameter);
    for (int tries = 0; tries < 2000; ++tries) {
        {
            scoped_lock hold(run.first->lock);
            for (const std::wstring& text : run.first->queue) {
                if (text == L"Extracting files...\r\n") {
                    run.second->cancel_requested = true;
                    return 0;
                }
            }
        }
        Sleep(5);
    }
    return 1;
}

TEST_F(install_run, a_cancel_request_between_steps_reverses_the_installation)
{
    status_.window = listener_;
    status_.paced = true;  // the pauses leave the request time to arrive while files are written
    std::pair<status_channel*, install_settings*> run{&status_, &settings_};
    HANDLE canceller = CreateThread(nullptr, 0, cancel_when_extracting, &run, 0, nullptr);
    install_job job{settings_, ctx_, status_};
    EXPECT_FALSE(run_install_and_wait(job));
    WaitForSingleObject(canceller, INFINITE);
    DWORD found = 1;
    GetExitCodeThread(canceller, &found);
    CloseHandle(canceller);
    EXPECT_EQ(found, 0u);

    // Files had been written: the folder was made and the files recorded, then all of it went.
    EXPECT_FALSE(ctx_.undo.f.empty());
    EXPECT_FALSE(is_folder(settings_.path));
    EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, product::uninstall_key, ctx_.registry_view));
    EXPECT_TRUE(log_->contains("0 Installation cancelled by the user\n"));
    EXPECT_TRUE(log_->contains("0 Installation FAILED\n"));
    EXPECT_FALSE(log_->contains("Creating program group"));
}

TEST_F(install_run, a_missing_template_folder_reverses_the_installation_and_no_window_gets_no_text)
{
    settings_.app_template = scratch_.path() + L"no-such-template";
    status_.window = nullptr;  // nobody listens: nothing is queued
    install_job job{settings_, ctx_, status_};
    EXPECT_FALSE(run_install_and_wait(job));
    EXPECT_TRUE(settings_.status_queue.empty());
    EXPECT_FALSE(is_folder(settings_.path));
    EXPECT_FALSE(is_folder(group_folder()));
    EXPECT_FALSE(reg_key_exists(HKEY_CURRENT_USER, product::uninstall_key, ctx_.registry_view));
    EXPECT_TRUE(log_->contains("2 Deploying app configuration template...\n"));
    EXPECT_TRUE(log_->contains("0 Installation FAILED\n"));
}

// An installation for everyone into a folder outside the program files folders protects the folder
// before the first file and fails at its last step (a template folder that is not there). A
// folder it made goes with the rollback, rights and all; a folder that was there gets back its
// owner and its list, protected again or taking the parent's entries back as it did. The rights
// are read and written through the stand-in that keeps them (kept_folder_security.h).
class install_for_everyone_run : public install_run {
protected:
    void SetUp() override
    {
        install_run::SetUp();
        settings_.as_admin = true;
        settings_.app_template = scratch_.path() + L"no-such-template";
        ASSERT_TRUE(get_special_folder(23, common_programs_));
        clean_for_everyone();
        forget_folder_security();
    }
    void TearDown() override
    {
        clean_for_everyone();
        forget_folder_security();
        install_run::TearDown();
    }
    void clean_for_everyone()
    {
        for (const wchar_t* key : {product::uninstall_key, product::settings_key})
            (void)reg_delete_key(HKEY_LOCAL_MACHINE, key, ctx_.registry_view);
        const std::wstring group = with_backslash(common_programs_) + group_ + L"\\";
        (void)delete_file(group + L"Valmox 2.lnk");
        (void)remove_folder(group);
    }
    std::wstring common_programs_;
};

TEST_F(install_for_everyone_run, a_rollback_gives_a_folder_that_was_there_its_rights_back)
{
    struct case_t {
        const char* name;
        bool there;
        const wchar_t* rights;  // given to the folder before; none: as the file system made it
    };
    const case_t cases[] = {
        {"a folder the installation makes", false, nullptr},
        {"a folder that was there, as the file system made it", true, nullptr},
        {"a folder that was there with a protected list", true,
         L"O:S-1-5-21-7-8-9-1001D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;S-1-5-21-7-8-9-1001)"},
        {"a folder that was there with a list that inherits", true,
         L"O:BUD:(A;OICI;FA;;;BA)(A;OICIID;0x1200a9;;;WD)"},
    };
    const std::wstring program_folder = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
    int n = 0;
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring dir = scratch_.path() + L"Valmox 2 for everyone " + std::to_wstring(++n) + L"\\";
        settings_.path = dir;
        ctx_.undo = undo_lists{};
        std::wstring before;
        if (c.there) {
            ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
            if (c.rights) {
                unique_local given;
                ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.rights, SDDL_REVISION_1, given.put(), nullptr));
                ASSERT_TRUE(apply_folder_rights(dir, given.get()));
            }
            unique_local read;
            ASSERT_TRUE(read_folder_rights(dir, read));
            before = sddl_of(read.get());
            if (c.rights) {
                EXPECT_EQ(before, c.rights);
            }
        }
        folder_security_writes().clear();

        EXPECT_FALSE(install());
        EXPECT_TRUE(log_->contains("2 Protecting folder [" + to_utf8(dir) + "] ...\n")) << log_->text;
        EXPECT_TRUE(log_->contains("0 Installation FAILED\n"));
        EXPECT_TRUE(log_->contains("2 Deploying app configuration template...\n")) << log_->text;
        EXPECT_FALSE(reg_key_exists(HKEY_LOCAL_MACHINE, product::uninstall_key, ctx_.registry_view));
        const std::vector<folder_security_write>& writes = folder_security_writes();
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes[0].path, long_form(dir));
        EXPECT_EQ(writes[0].sddl, program_folder);
        EXPECT_NE(writes[0].what & PROTECTED_DACL_SECURITY_INFORMATION, 0u);
        EXPECT_FALSE(is_file(dir + L"valmox2.exe"));
        if (!c.there) {
            EXPECT_EQ(writes.size(), 1u);  // nothing to give back to a folder that is gone
            EXPECT_FALSE(is_folder(dir));
            continue;
        }
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(writes[1].path, long_form(dir));
        EXPECT_EQ(writes[1].sddl, before);
        const bool was_protected = before.find(L"D:P") != std::wstring::npos;
        EXPECT_EQ(writes[1].what, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                      (was_protected ? PROTECTED_DACL_SECURITY_INFORMATION
                                                     : UNPROTECTED_DACL_SECURITY_INFORMATION));
        ASSERT_TRUE(is_folder(dir));
        unique_local after;
        ASSERT_TRUE(read_folder_rights(dir, after));
        EXPECT_EQ(sddl_of(after.get()), before);
        EXPECT_TRUE(RemoveDirectoryW(dir.c_str()));
    }
}

TEST_F(install_run, a_template_is_deployed_beside_the_configuration_it_replaces)
{
    std::wstring local;
    ASSERT_TRUE(get_special_folder(28, local));
    const std::wstring config = with_backslash(local) + L"Valmox2\\";
    ASSERT_FALSE(is_folder(config)) << "a configuration is already there: " << std::string(config.begin(), config.end());
    ASSERT_TRUE(create_folder(config, nullptr));
    ASSERT_TRUE(write_file_bytes(config + L"old.cfg", "the user's configuration"));
    const std::wstring template_folder = scratch_.path() + L"template\\";
    ASSERT_TRUE(create_folder(template_folder + L"jobs\\", nullptr));
    ASSERT_TRUE(write_file_bytes(template_folder + L"jobs\\nightly.cfg", "nightly"));
    settings_.app_template = template_folder;

    ASSERT_TRUE(install()) << log_->text;
    EXPECT_EQ(read_file_bytes(config + L"jobs\\nightly.cfg"), "nightly");
    EXPECT_FALSE(is_file(config + L"old.cfg"));
    // The old configuration stands under "Valmox2_<18 digits> (backup)", whole.
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((with_backslash(local) + L"Valmox2_* (backup)").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    const std::wstring backup = with_backslash(local) + data.cFileName + L"\\";
    EXPECT_EQ(std::wstring(data.cFileName).size(), std::wstring(L"Valmox2_").size() + 18 + 9) << data.cFileName;
    EXPECT_EQ(read_file_bytes(backup + L"old.cfg"), "the user's configuration");
    // The configuration is the user's: nothing of it is in the undo record.
    EXPECT_EQ(read_file_bytes(settings_.path + L"uninstall.dat").find("Valmox2\\jobs"), std::string::npos);

    DeleteFileW((backup + L"old.cfg").c_str());
    RemoveDirectoryW(backup.c_str());
    DeleteFileW((config + L"jobs\\nightly.cfg").c_str());
    RemoveDirectoryW((config + L"jobs").c_str());
    RemoveDirectoryW(config.c_str());
}

}  // namespace
