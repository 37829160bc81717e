// Whole updates with the real signed packages under Wine, over copies installed by the setup
// itself: the question and its answers, unattended updates to the newer package (1.82), the
// handshake with a running instance, the early-beta refusal, the service's command line, old
// shortcuts, and a failure among the files that must leave the machine as it was.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_version.h"
#include "platform/registry.h"
#include "support/dialog_driver.h"
#include "support/file_bytes.h"
#include "support/installation.h"
#include "support/machine_snapshot.h"
#include "support/process_runner.h"
#include "support/wait_until.h"
#include "support/windows_version.h"

namespace {

const wchar_t uninstall_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Valmox2";
const wchar_t question[] = L"Valmox 2 / Release 81.23 has been detected on your computer.\n"
                           L"Would you like to proceed with an update?";

std::wstring demo_package()
{
    return bin_folder() + L"valmox2-setup-demo.exe";
}

std::wstring newer_package()
{
    return bin_folder() + L"valmox2-setup-newer.exe";
}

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

std::wstring registration(const install_layout& l, const wchar_t* name)
{
    std::wstring value;
    return reg_get_string(l.root, uninstall_key, name, value, install_view()) ? value : L"<none>";
}

bool set_display_name(const install_layout& l, const std::wstring& name)
{
    return reg_set_string(l.root, uninstall_key, L"DisplayName", name, install_view());
}

// The application of this system's bitness in the newer package.
std::string newer_app_bytes()
{
    return read_file_bytes(bin_folder() + (running_under_wow64() ? L"version-1.82\\x64\\valmox2.exe"
                                                                  : L"version-1.82\\valmox2.exe"));
}

bool install(bool for_everyone)
{
    return run_program(demo_package(), for_everyone ? L"-Q --as-admin" : L"-Q --as-user").exit_code == 0;
}

// The service "valmox2" through the service manager, as the application registers itself.
class service_fixture {
public:
    explicit service_fixture(const std::wstring& command)
    {
        manager_ = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        if (manager_)
            service_ = CreateServiceW(manager_, L"valmox2", L"Valmox 2 Service", SERVICE_ALL_ACCESS,
                                      SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                      command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    ~service_fixture()
    {
        if (service_) {
            DeleteService(service_);
            CloseServiceHandle(service_);
        }
        if (manager_)
            CloseServiceHandle(manager_);
    }
    bool created() const { return service_ != nullptr; }
    // The command line as the service manager has it now.
    std::wstring command() const
    {
        DWORD needed = 0;
        QueryServiceConfigW(service_, nullptr, 0, &needed);
        std::vector<BYTE> block(needed);
        auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(block.data());
        if (needed == 0 || !QueryServiceConfigW(service_, config, needed, &needed))
            return L"<unreadable>";
        return config->lpBinaryPathName ? config->lpBinaryPathName : L"";
    }

private:
    SC_HANDLE manager_ = nullptr;
    SC_HANDLE service_ = nullptr;
};

class update_run : public testing::Test {
protected:
    void SetUp() override { remove_installations(); }
    void TearDown() override { remove_installations(); }
};

TEST_F(update_run, an_interactive_run_asks_and_no_changes_nothing)
{
    for (bool for_everyone : {false, true}) {
        SCOPED_TRACE(for_everyone ? "for everyone" : "for one user");
        ASSERT_TRUE(install(for_everyone));
        const machine_snapshot before = take_snapshot();
        const driven_run r = run_and_answer(newer_package(), L"", L"No");
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exit_code, 310u);
        ASSERT_EQ(r.dialogs.size(), 1u);
        EXPECT_EQ(r.dialogs[0].title, L"Valmox 2 Setup");
        EXPECT_EQ(r.dialogs[0].text, question);
        // The program's own box, with the grey band under the text only where the system's boxes
        // have one (Vista and later).
        EXPECT_TRUE(r.dialogs[0].own_box);
        EXPECT_EQ(r.dialogs[0].band_shown, !before_vista());
        for (const std::wstring& difference : snapshot_differences(before, take_snapshot()))
            ADD_FAILURE() << utf8(difference);
        remove_installations();
    }
}

TEST_F(update_run, an_interactive_run_answered_yes_updates_and_says_so)
{
    const install_layout l = layout_of(false);
    ASSERT_TRUE(install(false));
    // Yes on the question; the success box has no Yes, so its only button is pressed.
    const driven_run r = run_and_answer(newer_package(), L"", L"Yes");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 0u);
    ASSERT_EQ(r.dialogs.size(), 2u);
    EXPECT_EQ(r.dialogs[0].text, question);
    EXPECT_EQ(r.dialogs[1].text, L"Your Valmox 2 installation has been successfully updated.");
    EXPECT_EQ(version_of(l.dir + L"valmox2.exe"), "1.82.0.0");
}

TEST_F(update_run, unattended_runs_update_without_asking_and_the_registration_follows)
{
    const struct {
        const wchar_t* arguments;
        bool for_everyone;
        bool window_shown;  // the small window that says an update is under way
    } cases[] = {
        {L"-q", false, true},
        {L"--hidden", false, false},
        {L"--express", true, true},
        {L"-Q", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.arguments));
        const install_layout l = layout_of(c.for_everyone);
        ASSERT_TRUE(install(c.for_everyone));
        const std::string record_before = read_file_bytes(l.dir + L"uninstall.dat");
        const driven_run r = run_and_answer(newer_package(), c.arguments);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exit_code, 0u);
        EXPECT_TRUE(r.dialogs.empty());
        EXPECT_EQ(r.busy_windows, c.window_shown ? std::vector<std::wstring>{L"Valmox 2 Update"} : std::vector<std::wstring>{});
        EXPECT_EQ(read_file_bytes(l.dir + L"valmox2.exe"), newer_app_bytes());
        EXPECT_EQ(version_of(l.dir + L"valmox2.exe"), "1.82.0.0");
        EXPECT_EQ(registration(l, L"DisplayName"), L"Valmox 2 / Release 82");
        EXPECT_EQ(registration(l, L"DisplayVersion"), L"82.0.0");
        EXPECT_EQ(registration(l, L"InstallLocation"), l.dir);
        // Every file was installed and recorded already: the record is written again unchanged.
        EXPECT_EQ(read_file_bytes(l.dir + L"uninstall.dat"), record_before);
        remove_installations();
    }
}

TEST_F(update_run, an_update_for_everyone_without_full_rights_is_handed_to_the_elevated_copy)
{
    // With the limited token an installation for everyone is updated by an elevated copy. Under
    // Wine "runas" keeps the limited token, so the copy ends with 103, and the unattended run ends
    // with the copy's code; nothing was changed. An installation of the user's own needs no copy.
    const std::wstring limited = bin_folder() + L"run_limited.exe";
    const std::wstring setup = L"\"" + newer_package() + L"\" -Q";
    const struct {
        bool for_everyone;
        DWORD exit_code;
        const char* version;
    } cases[] = {
        {true, 103u, "1.81.23.0"},
        {false, 0u, "1.82.0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.for_everyone ? "for everyone" : "for one user");
        const install_layout l = layout_of(c.for_everyone);
        ASSERT_TRUE(install(c.for_everyone));
        const run_result r = run_program(limited, setup);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(version_of(l.dir + L"valmox2.exe"), c.version);
        remove_installations();
    }
}

TEST_F(update_run, a_running_instance_steps_aside_and_runs_the_new_release_afterwards)
{
    const install_layout l = layout_of(false);
    ASSERT_TRUE(install(false));
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(start_program(l.dir + L"valmox2.exe", L"--foreground", 0, process));
    CloseHandle(process.hThread);
    // Bounded only so that a broken handshake cannot hang the run.
    auto running_from = [&](DWORD not_this) {
        DWORD found = 0;
        wait_until([&] {
            for (const app_instance& instance : app_instances()) {
                if (instance.process_id != not_this &&
                    _wcsicmp(instance.path.c_str(), (l.dir + L"valmox2.exe").c_str()) == 0)
                    found = instance.process_id;
            }
            return found != 0;
        });
        return found;
    };
    ASSERT_EQ(running_from(0), process.dwProcessId);

    const driven_run r = run_and_answer(newer_package(), L"-Q --as-user");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 0u);
    // The old instance has ended; a new one runs the new release from the same path.
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 0), WAIT_OBJECT_0);
    CloseHandle(process.hProcess);
    EXPECT_NE(running_from(process.dwProcessId), 0u);
    EXPECT_EQ(version_of(l.dir + L"valmox2.exe"), "1.82.0.0");
    EXPECT_EQ(read_file_bytes(l.dir + L"valmox2.exe"), newer_app_bytes());
}

TEST_F(update_run, e_with_a_bare_file_name_takes_it_in_the_current_folder)
{
    // A relative name is the current folder's, as for any program started from a prompt (the
    // elevated copy starts elsewhere, so the name is made whole before anything uses it). The
    // test's current folder holds no such file: its version cannot be read, and the stand-in in
    // the setup's own folder is not taken in its place.
    const std::string before = read_file_bytes(bin_folder() + L"valmox2.exe");
    const driven_run r = run_and_answer(demo_package(), L"-q -e valmox2.exe");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 107u);
    EXPECT_TRUE(r.dialogs.empty());
    EXPECT_EQ(read_file_bytes(bin_folder() + L"valmox2.exe"), before);
}

TEST_F(update_run, an_early_beta_running_as_a_service_is_refused)
{
    const install_layout l = layout_of(false);
    const std::wstring refusal =
        L"Your copy of Valmox 2 appears to be set to run in the service mode.\nAs of Beta 60 the location of Valmox "
        L"service configuration files has\nbeen changed from -\n\n      "
        L"%WinDir%\\ServiceProfiles\\LocalService\\AppData\\Valmox2\n\nto -\n\n      %ProgramData%\\Valmox2\n\nIn "
        L"order to update your installation, please temporarily switch app\nto the application mode, re-run the "
        L"update and then switch it back\nto the service mode.\n\nUpdate will now exit.";
    const struct {
        const wchar_t* display_name;
        bool service;
        DWORD exit_code;
    } cases[] = {
        {L"Valmox 2 (Beta release 59)", true, 305u},
        {L"Valmox 2 (Beta release 59)", false, 0u},
        {L"Valmox 2 (Beta release 60)", true, 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.display_name) + (c.service ? " with the service" : " without the service"));
        ASSERT_TRUE(install(false));
        ASSERT_TRUE(set_display_name(l, c.display_name));
        std::unique_ptr<service_fixture> service;
        if (c.service) {
            service = std::make_unique<service_fixture>(l.dir + L"valmox2.exe --service");
            ASSERT_TRUE(service->created());
        }
        const std::string old_exe = read_file_bytes(l.dir + L"valmox2.exe");
        // Hidden: the refusal is shown all the same.
        const driven_run r = run_and_answer(newer_package(), L"-Q");
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exit_code, c.exit_code);
        if (c.exit_code == 305u) {
            ASSERT_EQ(r.dialogs.size(), 1u);
            EXPECT_EQ(r.dialogs[0].text, refusal);
            EXPECT_EQ(read_file_bytes(l.dir + L"valmox2.exe"), old_exe);
            EXPECT_EQ(registration(l, L"DisplayName"), c.display_name);
        } else {
            EXPECT_TRUE(r.dialogs.empty());
            EXPECT_EQ(version_of(l.dir + L"valmox2.exe"), "1.82.0.0");
            EXPECT_EQ(registration(l, L"DisplayName"), L"Valmox 2 / Release 82");
        }
        remove_installations();
    }
}

TEST_F(update_run, the_service_command_line_holds_its_argument_once_and_a_quoted_path)
{
    const install_layout l = layout_of(true);
    const std::wstring exe = l.dir + L"valmox2.exe";  // under the program-files folder: it holds blanks
    ASSERT_NE(exe.find(L' '), std::wstring::npos);
    const struct {
        std::wstring command;
        std::wstring corrected;
    } cases[] = {
        {L"\"" + exe + L"\"", L"\"" + exe + L"\" --service"},
        {L"\"" + exe + L"\" --service --service", L"\"" + exe + L"\" --service"},
        {L"\"" + exe + L"\" --service --quiet", L"\"" + exe + L"\" --service --quiet"},
        {exe + L" --service", L"\"" + exe + L"\" --service"},
        {exe + L" --service --quiet --service", L"\"" + exe + L"\" --quiet --service"},
    };
    ASSERT_TRUE(install(true));
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.command));
        const service_fixture service(c.command);
        ASSERT_TRUE(service.created());
        ASSERT_EQ(service.command(), c.command);
        const driven_run r = run_and_answer(newer_package(), L"-Q");
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exit_code, 0u);
        EXPECT_EQ(service.command(), c.corrected);
    }
}

TEST_F(update_run, a_recorded_old_shortcut_in_a_group_takes_the_new_name)
{
    const install_layout l = layout_of(false);
    ASSERT_TRUE(install(false));
    const std::wstring programs = l.group.substr(0, l.group.size() - std::wstring(L"Valmox 2\\").size());
    const std::wstring old_group = programs + L"Valmox\\";
    const std::wstring in_group = old_group + L"Valmox.lnk";
    const std::wstring at_top = programs + L"Valmox.lnk";
    ASSERT_TRUE(CreateDirectoryW(old_group.c_str(), nullptr));
    ASSERT_TRUE(write_file_bytes(in_group, "the old release's shortcut"));
    ASSERT_TRUE(write_file_bytes(at_top, "a shortcut of the user's own"));
    const std::string record = read_file_bytes(l.dir + L"uninstall.dat");
    ASSERT_TRUE(write_file_bytes(l.dir + L"uninstall.dat",
                                 record + "f: " + utf8(in_group) + "\nf: " + utf8(at_top) + "\n"));

    const driven_run r = run_and_answer(newer_package(), L"-Q");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 0u);
    EXPECT_EQ(read_file_bytes(old_group + L"Valmox 2.lnk"), "the old release's shortcut");
    EXPECT_EQ(GetFileAttributesW(in_group.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(read_file_bytes(at_top), "a shortcut of the user's own");
    const std::string saved = read_file_bytes(l.dir + L"uninstall.dat");
    EXPECT_NE(saved.find("f: " + utf8(old_group) + "Valmox 2.lnk\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("f: " + utf8(in_group) + "\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("f: " + utf8(at_top) + "\n"), std::string::npos) << saved;

    remove_installations();
    RemoveDirectoryW(old_group.c_str());
}

// A fault in the way of a file after the first ones were replaced: the update ends with 350 and
// its message, and the machine is exactly as before the run, bytes of every file included.
TEST_F(update_run, a_failure_among_the_files_leaves_the_machine_as_it_was)
{
    const install_layout l = layout_of(false);
    HANDLE holder = INVALID_HANDLE_VALUE;
    const struct {
        const char* name;
        const wchar_t* arguments;  // express shows why; hidden shows nothing
        std::function<void()> set_up;
        std::function<void()> tear_down;
    } faults[] = {
        {"a read-only uninstaller", L"-q",
         [&] { SetFileAttributesW((l.dir + L"uninstall.exe").c_str(), FILE_ATTRIBUTE_READONLY); },
         [&] { SetFileAttributesW((l.dir + L"uninstall.exe").c_str(), FILE_ATTRIBUTE_NORMAL); }},
        {"a read-only uninstaller, hidden", L"-Q",
         [&] { SetFileAttributesW((l.dir + L"uninstall.exe").c_str(), FILE_ATTRIBUTE_READONLY); },
         [&] { SetFileAttributesW((l.dir + L"uninstall.exe").c_str(), FILE_ATTRIBUTE_NORMAL); }},
        {"a locked text", L"-q",
         [&] {
             holder = CreateFileW((l.dir + L"license-xxhash.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  0, nullptr);
         },
         [&] { CloseHandle(holder); }},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(install(false));
        const machine_snapshot before = take_snapshot();
        f.set_up();
        const driven_run r = run_and_answer(newer_package(), f.arguments);
        f.tear_down();
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exit_code, 350u);
        if (std::wstring(f.arguments) == L"-Q") {
            EXPECT_TRUE(r.dialogs.empty());
        } else {
            ASSERT_EQ(r.dialogs.size(), 1u);
            EXPECT_EQ(r.dialogs[0].text,
                      L"Failed to update your Valmox 2 installation.\nFailed to update application files.");
        }
        for (const std::wstring& difference : snapshot_differences(before, take_snapshot()))
            ADD_FAILURE() << utf8(difference);
        remove_installations();
    }
}

// The elevated copy of an update: its settings file names the job, and the update window runs it.
TEST_F(update_run, the_elevated_copy_updates_from_its_settings_file_behind_the_update_window)
{
    const install_layout l = layout_of(false);
    ASSERT_TRUE(install(false));
    scratch_folder folder(L"vx-update-settings");
    const std::wstring settings = folder.path() + L"\\valmox2-setup-00000000c0ffee00.ini";
    ASSERT_TRUE(write_file_bytes(settings, "\xEF\xBB\xBF\r\nupdate.as_admin 0\r\nui.mode 2\r\n"));
    const driven_run r = run_and_answer(newer_package(), L"--elevating --update \"" + settings + L"\"");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 0u);
    EXPECT_TRUE(r.dialogs.empty());
    EXPECT_EQ(r.busy_windows, std::vector<std::wstring>{L"Valmox 2 Update"});
    EXPECT_EQ(read_file_bytes(l.dir + L"valmox2.exe"), newer_app_bytes());
}

}  // namespace
