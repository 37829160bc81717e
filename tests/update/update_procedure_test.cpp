// The update procedure in process under Wine, from the demo package's real file index, over an
// installation of an older release made in a scratch folder and registered for the current user:
// what a successful update leaves, the handshake with a running instance of the application
// stand-in, and that every failure leaves the installation exactly as it was.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "log/utf8.h"
#include "package/archive_parse.h"
#include "package/archive_reader.h"
#include "platform/file_version.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "platform/special_folder.h"
#include "platform/wow64.h"
#include "setup/product.h"
#include "setup/settings_sets.h"
#include "setup/setup_context.h"
#include "setup/undo_record.h"
#include "support/capture_logger.h"
#include "support/file_bytes.h"
#include "support/installation.h"
#include "support/process_runner.h"
#include "support/scratch_folder.h"
#include "update/relaunch_name.h"
#include "update/update_procedure.h"
#include "update/update_worker.h"

namespace {

// Every file of a folder tree by its path below the folder: attributes, then the bytes.
std::map<std::wstring, std::string> folder_contents(const std::wstring& folder, const std::wstring& below = L"")
{
    std::map<std::wstring, std::string> contents;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + below + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return contents;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            contents[below + name + L"\\"] = "folder";
            for (const auto& entry : folder_contents(folder, below + name + L"\\"))
                contents.insert(entry);
        } else {
            contents[below + name] = std::to_string(data.dwFileAttributes) + " " +
                                     read_file_bytes(folder + below + name);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return contents;
}

std::vector<std::string> differences(const std::map<std::wstring, std::string>& before,
                                     const std::map<std::wstring, std::string>& after)
{
    std::vector<std::string> found;
    for (const auto& entry : before) {
        const auto now = after.find(entry.first);
        if (now == after.end())
            found.push_back("- " + to_utf8(entry.first));
        else if (now->second != entry.second)
            found.push_back("~ " + to_utf8(entry.first));
    }
    for (const auto& entry : after) {
        if (before.find(entry.first) == before.end())
            found.push_back("+ " + to_utf8(entry.first));
    }
    return found;
}

std::string version_of(const std::wstring& path)
{
    file_version version;
    return read_file_version(path.c_str(), version) ? version_text(version) : "none";
}

// The relaunch event of a file, as the application names it.
std::wstring event_name_of(const std::wstring& path)
{
    file_id id;
    return get_file_id(path, id) ? relaunch_event_name(id.volume, id.index_high, id.index_low) : L"";
}

// Waits on another thread until the event is set, and says whether it ever was.
class event_watch {
public:
    explicit event_watch(HANDLE event) : event_(event)
    {
        thread_ = CreateThread(nullptr, 0, watch, this, 0, nullptr);
    }
    ~event_watch() { CloseHandle(thread_); }
    bool was_set(DWORD limit_ms = 60000)
    {
        return WaitForSingleObject(thread_, limit_ms) == WAIT_OBJECT_0 && set_;
    }

private:
    static DWORD WINAPI watch(void* self)
    {
        auto* me = static_cast<event_watch*>(self);
        me->set_ = WaitForSingleObject(me->event_, 60000) == WAIT_OBJECT_0;
        return 0;
    }
    HANDLE event_;
    HANDLE thread_ = nullptr;
    volatile bool set_ = false;
};

// An installation of release 1.80 for the current user in a scratch folder: the old application
// stand-in, older texts, a registration that names the folder, and an undo record.
class update_run : public testing::Test {
protected:
    void SetUp() override
    {
        log_ = ref_ptr<capture_logger>::adopt(new capture_logger);
        ctx_.set_logger(log_.get());
        ctx_.wow64 = is_wow64();
        ctx_.registry_view = ctx_.wow64 ? KEY_WOW64_64KEY : 0;
        ASSERT_TRUE(load_file_index(bin_folder() + L"valmox2-setup-demo.exe", ctx_.files));
        ASSERT_TRUE(ctx_.disable_fs_redirection());  // reverted by the context
        settings_.context = &ctx_;
        vlx_existed_ = reg_key_exists(HKEY_CURRENT_USER, L"Software\\Classes\\.vlx", ctx_.registry_view);
        close_app_instances();

        dir_ = scratch_.path() + L"Valmox 2\\";
        ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr));
        ASSERT_TRUE(CopyFileW((bin_folder() + L"version-1.80\\valmox2.exe").c_str(), exe().c_str(), FALSE));
        for (const wchar_t* name : {L"license.rtf", L"license-sha2.txt", L"license-xxhash.txt", L"uninstall.exe"})
            ASSERT_TRUE(write_file_bytes(dir_ + name, "1.80's " + to_utf8(name)));
        ASSERT_TRUE(write_file_bytes(dir_ + L"uninstall.dat", "d: " + to_utf8(dir_) + "\nf: " + to_utf8(exe()) +
                                                                  "\nf: " + to_utf8(dir_) + "uninstall.dat\n"));
        ASSERT_TRUE(reg_set_string(HKEY_CURRENT_USER, product::uninstall_key, L"InstallLocation", dir_,
                                   ctx_.registry_view));
        ASSERT_TRUE(reg_set_string(HKEY_CURRENT_USER, product::uninstall_key, L"DisplayName",
                                   L"Valmox 2 / Release 80", ctx_.registry_view));
        settings_.display_name = L"Valmox 2 / Release 80";
    }
    void TearDown() override
    {
        close_app_instances();
        (void)reg_delete_key(HKEY_CURRENT_USER, product::uninstall_key, ctx_.registry_view);
        if (!vlx_existed_)
            (void)reg_delete_key(HKEY_CURRENT_USER, L"Software\\Classes\\.vlx", ctx_.registry_view);
        ctx_.set_logger(nullptr);
    }

    std::wstring exe() const { return dir_ + L"valmox2.exe"; }
    std::string package_bytes(const std::wstring& entry) const
    {
        std::string bytes;
        EXPECT_TRUE(extract_file(ctx_.files, entry, bytes));
        return bytes;
    }
    std::string new_exe_bytes() const { return package_bytes(ctx_.wow64 ? L"valmox2.exe,64" : L"valmox2.exe,32"); }
    int32_t update() { return run_update_and_wait(settings_); }

    // Starts the installed application as a user would; answers once its instance is up.
    bool start_app(const std::wstring& path)
    {
        PROCESS_INFORMATION process{};
        if (!start_program(path, L"--foreground", 0, process))
            return false;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return wait_for_instance(path);
    }
    // The instance names its path as the system gives it back (Wine spells the folders it knows
    // in their own case), so paths compare as the file system does, without regard to case.
    static bool wait_for_instance(const std::wstring& path)
    {
        // Bounded only so that a broken handshake cannot hang the run.
        for (int tries = 0; tries < 600; ++tries) {
            for (const app_instance& instance : app_instances()) {
                if (_wcsicmp(instance.path.c_str(), path.c_str()) == 0)
                    return true;
            }
            Sleep(100);
        }
        return false;
    }

    scratch_folder scratch_{L"vx-update-procedure"};
    ref_ptr<capture_logger> log_;
    setup_context2 ctx_;
    uint32_t ui_mode_ = ui_hidden;
    bool ui_console_ = false;
    update_settings settings_{ui_mode_, ui_console_};
    std::wstring dir_;
    bool vlx_existed_ = false;
};

TEST_F(update_run, replaces_every_file_and_refreshes_the_records)
{
    ASSERT_EQ(update(), update_succeeded) << log_->text;
    EXPECT_EQ(settings_.exe_bitness, ctx_.wow64 ? 64u : 32u);
    EXPECT_EQ(ctx_.install_dir, dir_);
    EXPECT_EQ(ctx_.app_path, exe());

    // Every entry of this bitness under its installed name; nothing of the other, nothing aside.
    EXPECT_EQ(read_file_bytes(exe()), new_exe_bytes());
    EXPECT_EQ(version_of(exe()), "1.81.23.0");
    for (const wchar_t* name : {L"license.rtf", L"license-sha2.txt", L"license-xxhash.txt", L"license-qrcode.txt",
                                L"uninstall.exe"})
        EXPECT_EQ(read_file_bytes(dir_ + name), package_bytes(name)) << to_utf8(name);
    std::vector<std::wstring> names;
    for (const auto& entry : folder_contents(dir_))
        names.push_back(entry.first);
    const std::vector<std::wstring> expected_names = {
        L"license-qrcode.txt", L"license-sha2.txt", L"license-xxhash.txt", L"license.rtf",
        L"uninstall.dat",      L"uninstall.exe",    L"valmox2.exe"};
    EXPECT_EQ(names, expected_names);

    // The record read back, the new files added once each, and the registration key recorded
    // because the old record named none.
    const std::string record = read_file_bytes(dir_ + L"uninstall.dat");
    EXPECT_EQ(record, to_utf8(build_undo_record(ctx_.undo)));
    const std::vector<std::wstring> files = {exe(),
                                             dir_ + L"uninstall.dat",
                                             dir_ + L"license.rtf",
                                             dir_ + L"license-sha2.txt",
                                             dir_ + L"license-xxhash.txt",
                                             dir_ + L"license-qrcode.txt",
                                             dir_ + L"uninstall.exe"};
    EXPECT_EQ(ctx_.undo.f, files);
    EXPECT_EQ(ctx_.undo.d, std::vector<std::wstring>{dir_});
    EXPECT_EQ(ctx_.undo.k, std::vector<std::wstring>{product::uninstall_key});
    EXPECT_TRUE(ctx_.undo.K.empty());

    // The registration names the new release.
    std::wstring value;
    ASSERT_TRUE(reg_get_string(HKEY_CURRENT_USER, product::uninstall_key, L"DisplayName", value, ctx_.registry_view));
    EXPECT_EQ(value, L"Valmox 2 / Release 81.23");
    ASSERT_TRUE(reg_get_string(HKEY_CURRENT_USER, product::uninstall_key, L"DisplayVersion", value, ctx_.registry_view));
    EXPECT_EQ(value, L"81.23.0");

    // No instance ran: nothing was signalled.
    EXPECT_FALSE(log_->contains("Signaling"));
    for (const char* line : {"3 Commencing update...\n", "3 Updating default exe - ", "3 Exe is now available\n",
                             "3 Saved the undo info\n", "3 Update completed\n"})
        EXPECT_TRUE(log_->contains(line)) << line << log_->text;
}

TEST_F(update_run, a_record_with_keys_keeps_them_and_the_registration_is_not_added)
{
    ASSERT_TRUE(write_file_bytes(dir_ + L"uninstall.dat", "f: " + to_utf8(exe()) + "\nK: Software\\Other\n"));
    ASSERT_EQ(update(), update_succeeded) << log_->text;
    EXPECT_TRUE(ctx_.undo.k.empty());
    EXPECT_EQ(ctx_.undo.K, std::vector<std::wstring>{L"Software\\Other"});
    EXPECT_EQ(ctx_.undo.f.front(), exe());
    EXPECT_EQ(std::count(ctx_.undo.f.begin(), ctx_.undo.f.end(), exe()), 1);
}

TEST_F(update_run, a_running_instance_steps_aside_and_comes_back_from_the_same_path)
{
    // Started through another spelling of the same file: the event follows the file, not the path.
    std::wstring upper = exe();
    CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
    ASSERT_TRUE(start_app(upper));
    const std::string old_bytes = read_file_bytes(exe());

    ASSERT_EQ(update(), update_succeeded) << log_->text;
    EXPECT_TRUE(log_->contains("3 Signaling running instances to shut down...\n")) << log_->text;
    EXPECT_TRUE(log_->contains("3 Exe is now available\n"));
    EXPECT_TRUE(log_->contains("3 Signaling suspended instances to restart\n"));
    EXPECT_NE(read_file_bytes(exe()), old_bytes);
    EXPECT_EQ(read_file_bytes(exe()), new_exe_bytes());
    EXPECT_EQ(version_of(exe()), "1.81.23.0");

    // The new release runs again, from the path it was started from, with the same arguments.
    ASSERT_TRUE(wait_for_instance(upper));
    std::string runs = read_file_bytes(dir_ + L"valmox2-runs.txt");
    for (int tries = 0; tries < 100 && std::count(runs.begin(), runs.end(), '\n') < 2; ++tries) {
        Sleep(100);
        runs = read_file_bytes(dir_ + L"valmox2-runs.txt");
    }
    const std::string old_line = "32 full --foreground\n";  // the 1.80 stand-in is a 32-bit build
    const std::string new_line = std::string(ctx_.wow64 ? "64" : "32") + " full --foreground\n";
    EXPECT_EQ(runs, old_line + new_line);
}

TEST_F(update_run, an_instance_that_never_lets_go_fails_and_leaves_every_file_as_it_was)
{
    const auto before = folder_contents(dir_);
    // The application's event, held by an instance that does not answer it.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, event_name_of(exe()).c_str());
    ASSERT_NE(event, nullptr);
    HANDLE holder = CreateFileW(exe().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    event_watch watch(event);

    EXPECT_EQ(update(), update_still_running) << log_->text;
    EXPECT_TRUE(watch.was_set());
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // reset again
    EXPECT_TRUE(log_->contains("3 Signaling suspended instances to restart\n"));
    EXPECT_TRUE(log_->contains("3 Update FAILED\n"));
    EXPECT_FALSE(log_->contains("Exe is now available"));
    CloseHandle(holder);
    CloseHandle(event);
    for (const std::string& difference : differences(before, folder_contents(dir_)))
        ADD_FAILURE() << difference;
}

// A fault in the way of one file after the first was replaced: the update fails with 304 and the
// installation is the old one, byte for byte, with nothing left beside it.
TEST_F(update_run, a_failure_among_the_files_puts_back_every_file_already_replaced)
{
    HANDLE holder = INVALID_HANDLE_VALUE;
    const struct {
        const char* name;
        std::function<void()> set_up;
        std::function<void()> tear_down;
    } faults[] = {
        {"a read-only uninstaller", [&] { SetFileAttributesW((dir_ + L"uninstall.exe").c_str(), FILE_ATTRIBUTE_READONLY); },
         [&] { SetFileAttributesW((dir_ + L"uninstall.exe").c_str(), FILE_ATTRIBUTE_NORMAL); }},
        {"a text held open without sharing",
         [&] {
             holder = CreateFileW((dir_ + L"license-xxhash.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
         },
         [&] { CloseHandle(holder); }},
        {"a folder where a text goes", [&] { CreateDirectoryW((dir_ + L"license-qrcode.txt").c_str(), nullptr); },
         [&] { RemoveDirectoryW((dir_ + L"license-qrcode.txt").c_str()); }},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        f.set_up();
        const auto before = folder_contents(dir_);
        std::wstring name_before;
        ASSERT_TRUE(reg_get_string(HKEY_CURRENT_USER, product::uninstall_key, L"DisplayName", name_before,
                                   ctx_.registry_view));
        ctx_.undo = undo_lists();
        log_->text.clear();

        EXPECT_EQ(update(), update_files_not_written) << log_->text;
        // At least the first file had been replaced before the fault was met.
        EXPECT_TRUE(log_->contains("OK\n"));
        EXPECT_TRUE(log_->contains("3 Update FAILED\n"));
        EXPECT_FALSE(log_->contains("Saved the undo info"));
        for (const std::string& difference : differences(before, folder_contents(dir_)))
            ADD_FAILURE() << difference;
        std::wstring name_after;
        ASSERT_TRUE(reg_get_string(HKEY_CURRENT_USER, product::uninstall_key, L"DisplayName", name_after,
                                   ctx_.registry_view));
        EXPECT_EQ(name_after, name_before);
        f.tear_down();
    }
}

TEST_F(update_run, the_specific_form_replaces_only_the_named_executable)
{
    const std::wstring other = scratch_.path() + L"elsewhere\\";
    ASSERT_TRUE(CreateDirectoryW(other.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(exe().c_str(), (other + L"valmox2.exe").c_str(), FALSE));
    const auto installation = folder_contents(dir_);
    settings_.this_exe = other + L"valmox2.exe";

    ASSERT_EQ(update(), update_succeeded) << log_->text;
    EXPECT_EQ(read_file_bytes(other + L"valmox2.exe"), new_exe_bytes());
    EXPECT_EQ(folder_contents(other).size(), 1u);
    EXPECT_EQ(ctx_.install_dir, other);
    EXPECT_TRUE(log_->contains("3 Updating specific exe - " + to_utf8(other) + "valmox2.exe\n"));
    // No registration, record, shortcut or service step.
    EXPECT_TRUE(differences(installation, folder_contents(dir_)).empty());
    EXPECT_FALSE(log_->contains("Saved the undo info"));
    EXPECT_FALSE(log_->contains("Update completed"));
    std::wstring name;
    ASSERT_TRUE(reg_get_string(HKEY_CURRENT_USER, product::uninstall_key, L"DisplayName", name, ctx_.registry_view));
    EXPECT_EQ(name, L"Valmox 2 / Release 80");
}

TEST_F(update_run, a_location_that_cannot_be_found_fails_before_anything_is_touched)
{
    const struct {
        const char* name;
        std::wstring this_exe;
        bool registered;
        int32_t failure;
    } cases[] = {
        {"a bare file name", L"valmox2.exe", true, update_no_exe_folder},
        {"no registration", L"", false, update_no_location},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = folder_contents(dir_);
        if (!c.registered) {
            ASSERT_TRUE(reg_delete_key(HKEY_CURRENT_USER, product::uninstall_key, ctx_.registry_view));
        }
        settings_.this_exe = c.this_exe;
        log_->text.clear();
        EXPECT_EQ(update(), c.failure);
        EXPECT_FALSE(log_->contains("Signaling"));
        EXPECT_FALSE(log_->contains("Exe is now available"));
        EXPECT_TRUE(log_->contains("3 Update FAILED\n"));
        EXPECT_TRUE(differences(before, folder_contents(dir_)).empty());
    }
}

TEST_F(update_run, a_missing_executable_is_written_anew)
{
    ASSERT_TRUE(DeleteFileW(exe().c_str()));
    ASSERT_EQ(update(), update_succeeded) << log_->text;
    EXPECT_EQ(read_file_bytes(exe()), new_exe_bytes());
    EXPECT_TRUE(log_->contains("3 Exe is now available\n"));
}

// Someone who may write to the folder plants a link at the name the new bytes wait under, to a
// file of their choice: the update must remove the link and never write through it.
TEST_F(update_run, a_link_planted_where_a_new_file_waits_is_never_written_through)
{
    using symbolic_link_call = BOOLEAN(WINAPI*)(const wchar_t*, const wchar_t*, DWORD);
    const auto create_symbolic_link = reinterpret_cast<symbolic_link_call>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CreateSymbolicLinkW")));
    const std::wstring victim = scratch_.path() + L"victim.dat";
    const std::string victim_bytes = "a file the planted link points at";
    const struct {
        const char* name;
        std::function<bool(const std::wstring&)> plant;
    } links[] = {
        {"hard link", [&](const std::wstring& link) { return CreateHardLinkW(link.c_str(), victim.c_str(), nullptr) != FALSE; }},
        {"symbolic link",
         [&](const std::wstring& link) { return create_symbolic_link && create_symbolic_link(link.c_str(), victim.c_str(), 0); }},
    };
    for (const auto& l : links) {
        SCOPED_TRACE(l.name);
        ASSERT_TRUE(write_file_bytes(victim, victim_bytes));
        const std::wstring targets[] = {exe(), dir_ + L"license.rtf"};
        bool planted = true;
        for (const std::wstring& target : targets)
            planted = planted && l.plant(target + L".new") && read_file_bytes(target + L".new") == victim_bytes;
        if (!planted && std::string(l.name) == "symbolic link") {
            // Wine makes them only where its version and the file system allow.
            std::printf("[  NOTE    ] no symbolic link to a file can be made here: that case is left out\n");
            for (const std::wstring& target : targets)
                DeleteFileW((target + L".new").c_str());
            continue;
        }
        ASSERT_TRUE(planted) << GetLastError();
        ctx_.undo = undo_lists();
        log_->text.clear();

        ASSERT_EQ(update(), update_succeeded) << log_->text;
        EXPECT_EQ(read_file_bytes(victim), victim_bytes);
        EXPECT_EQ(read_file_bytes(exe()), new_exe_bytes());
        EXPECT_EQ(read_file_bytes(dir_ + L"license.rtf"), package_bytes(L"license.rtf"));
        for (const std::wstring& target : targets)
            EXPECT_EQ(GetFileAttributesW((target + L".new").c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

}  // namespace
