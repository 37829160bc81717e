// Every hand-over to an elevated copy, end to end, with a copy that really runs with full rights.
// Wine's "runas" never elevates, so these runs use the test builds valmox2-setup-brokered.exe and
// uninstall-brokered.exe: the shipped programs, except that their one elevated start asks the
// elevation broker (started here with the full token) instead of the shell. Each run starts with
// the limited token, as a user without full rights starts it; the copy's own log lines show its
// rights, the parent ends with the copy's exit code, and the machine is as the job says.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <set>
#include <string>

#include "platform/file_version.h"
#include "support/elevation_broker_protocol.h"
#include "support/file_bytes.h"
#include "support/installation.h"
#include "support/machine_snapshot.h"
#include "support/person_input.h"
#include "support/process_runner.h"
#include "support/scratch_folder.h"
#include "support/utf8_text.h"

namespace {

const wchar_t uninstall_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Valmox2";

std::wstring in_quotes(const std::wstring& text) { return L"\"" + text + L"\""; }

bool wait_until(const std::function<bool()>& condition, DWORD limit_ms = 60000)
{
    for (DWORD waited = 0; waited < limit_ms; waited += 100) {
        if (condition()) return true;
        Sleep(100);
    }
    return condition();
}

// The broker, for the life of one case: its pipe's name is in this process's environment, which
// every program started from here inherits.
class elevation_broker {
public:
    explicit elevation_broker(const wchar_t* mode)
    {
        static int count = 0;
        const std::wstring pid = std::to_wstring(GetCurrentProcessId());
        pipe_ = L"\\\\.\\pipe\\valmox2-elevation-" + pid + L"-" + std::to_wstring(++count);
        if (!start_program(bin_folder() + L"elevation_broker.exe", pipe_ + L" " + pid + L" " + mode, 0, process_))
            return;
        SetEnvironmentVariableW(elevation_broker_variable, pipe_.c_str());
        ready_ = wait_until([&] { return WaitNamedPipeW(pipe_.c_str(), 100) != FALSE; }, 20000);
    }
    ~elevation_broker()
    {
        SetEnvironmentVariableW(elevation_broker_variable, nullptr);
        if (!process_.hProcess) return;
        TerminateProcess(process_.hProcess, 0);
        WaitForSingleObject(process_.hProcess, 10000);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
    }
    elevation_broker(const elevation_broker&) = delete;
    elevation_broker& operator=(const elevation_broker&) = delete;
    bool ready() const { return ready_; }

private:
    std::wstring pipe_;
    PROCESS_INFORMATION process_{};
    bool ready_ = false;
};

// The settings files in the temporary folder: the parent must take away the one it wrote.
std::set<std::wstring> settings_files()
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    std::set<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((std::wstring(temp) + L"valmox2-setup-*.ini").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do
        names.insert(data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

std::string version_of(const std::wstring& path)
{
    file_version version;
    return read_file_version(path.c_str(), version) ? version_text(version) : "none";
}


// An installation for everyone, made with the full token by the shipped package.
bool install_for_everyone()
{
    return run_program(bin_folder() + L"valmox2-setup-demo.exe", L"-Q --as-admin").exit_code == 0;
}

// Files other runs left in the folder for everyone without a record: an installation would
// record them and its removal take them, and the machine would not be as before.
void clear_everyone_folder()
{
    const install_layout l = layout_of(true);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((l.dir + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring path = l.dir + data.cFileName;
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    } while (FindNextFileW(find, &data));
    FindClose(find);
    RemoveDirectoryW(l.dir.c_str());
}

// The wizard, as a person walks it: the terms accepted, "For everyone on this computer", Install;
// then the elevated copy's progress page, opened in its place, left with Esc.
constexpr int next_id = 1002;
constexpr int accept_id = 1012;
constexpr int for_everyone_id = 1016;

BOOL CALLBACK find_shown_child(HWND window, LPARAM param)
{
    auto* wanted = reinterpret_cast<std::pair<int, HWND>*>(param);
    if (GetDlgCtrlID(window) != wanted->first || !IsWindowVisible(window)) return TRUE;
    wanted->second = window;
    return FALSE;
}

HWND shown_control(HWND frame, int id)
{
    std::pair<int, HWND> wanted{id, nullptr};
    EnumChildWindows(frame, find_shown_child, reinterpret_cast<LPARAM>(&wanted));
    return wanted.second;
}

BOOL CALLBACK find_wizard(HWND window, LPARAM param)
{
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (!IsWindowVisible(window) || std::wstring(name) != L"#32770" || !GetDlgItem(window, next_id)) return TRUE;
    *reinterpret_cast<HWND*>(param) = window;
    return FALSE;
}

HWND wizard_on_screen()
{
    HWND frame = nullptr;
    EnumWindows(find_wizard, reinterpret_cast<LPARAM>(&frame));
    return frame;
}

std::wstring caption_of(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

void install_for_everyone_in_the_wizard()
{
    HWND frame = nullptr;
    ASSERT_TRUE(wait_until([&] { return (frame = wizard_on_screen()) != nullptr; })) << "no wizard";
    bring_forward(frame);
    click(GetDlgItem(frame, next_id));
    HWND accept = nullptr;
    ASSERT_TRUE(wait_until([&] { return (accept = shown_control(frame, accept_id)) != nullptr; }));
    click(accept);
    click(GetDlgItem(frame, next_id));
    HWND everyone = nullptr;
    ASSERT_TRUE(wait_until([&] { return (everyone = shown_control(frame, for_everyone_id)) != nullptr; }));
    click(everyone);
    click(GetDlgItem(frame, next_id));
    // The wizard hides itself; the copy's frame, with its progress page alone, comes in its place.
    HWND copy = nullptr;
    ASSERT_TRUE(wait_until([&] { return (copy = wizard_on_screen()) != nullptr && copy != frame; }))
        << "no elevated copy on screen";
    ASSERT_TRUE(wait_until([&] { return caption_of(GetDlgItem(copy, next_id)) == L"Ru&n Valmox 2"; }, 120000))
        << utf8_of(caption_of(GetDlgItem(copy, next_id)));
    // The page offers to start the application; the person leaves without, with Esc.
    bring_forward(copy);
    press_keys({VK_ESCAPE});
    let_input_arrive();
}

// The copy's environment lines, written after the parent's into the same log: the parent had the
// limited token and needed elevation, the copy has full rights and needs none.
std::string copy_rights(const std::string& log, size_t hand_over)
{
    const size_t parent = log.find("  needs_elevation   1");
    if (parent == std::string::npos || parent > hand_over) return "the parent did not need elevation";
    const size_t copy = log.find("Environment:", hand_over);
    if (copy == std::string::npos) return "no copy";
    const size_t full = log.find("  elevation         3", copy);
    const size_t none_needed = log.find("  needs_elevation   0", copy);
    return full != std::string::npos && none_needed != std::string::npos ? "full" : "limited";
}

enum class starts { setup, wizard, uninstaller };
enum class leaves { release_81, release_82, nothing, as_before };

struct elevation_case {
    const char* name;
    const wchar_t* broker;   // how the broker hands the copy back: full, synchronize, none
    starts program;
    const wchar_t* package;  // the setup's --package, in bin/
    const wchar_t* arguments;
    bool installed_before;   // an installation for everyone, made with the full token
    DWORD exit_code;
    const char* copy;        // the copy's rights as its log shows them ("full", "no copy")
    const char* handed;      // a setting the parent's log lists before the copy starts
    const char* log_line;    // a line the log must hold
    leaves machine;
};

class elevation_run : public testing::Test {
protected:
    void SetUp() override
    {
        remove_installations();
        clear_everyone_folder();
    }
    void TearDown() override { remove_installations(); }
};

}  // namespace

TEST_F(elevation_run, each_hand_over_is_done_by_a_copy_with_full_rights_and_ends_with_its_code)
{
    const elevation_case cases[] = {
        {"express install for everyone", L"full", starts::setup, L"valmox2-setup-demo.exe", L"-q --as-admin", false, 0,
         "full", "  install.path", ") 2 Completed", leaves::release_81},
        {"hidden install for everyone", L"full", starts::setup, L"valmox2-setup-demo.exe", L"-Q --as-admin", false, 0,
         "full", "  install.path", ") 2 Completed", leaves::release_81},
        {"the wizard's For everyone", L"full", starts::wizard, L"valmox2-setup-demo.exe", L"", false, 0, "full",
         "  install.path", ") 2 Completed", leaves::release_81},
        {"hidden update of an installation for everyone", L"full", starts::setup, L"valmox2-setup-newer.exe", L"-Q",
         true, 0, "full", "  update.", "Running in 'update' mode", leaves::release_82},
        {"removal for everyone", L"full", starts::uninstaller, nullptr, L"/S", true, 0, "full", nullptr,
         "The elevated uninstaller ended with 0", leaves::as_before},
        // The shell passed the start on: no process to wait for, no exit code, and the settings
        // file would go while a copy may still read it.
        {"install, no process handed back", L"none", starts::setup, L"valmox2-setup-demo.exe", L"-Q --as-admin", false,
         240, "no copy", "  install.path", "$ShellExecuteProcess", leaves::nothing},
        {"update, no process handed back", L"none", starts::setup, L"valmox2-setup-newer.exe", L"-Q", true, 312,
         "no copy", "  update.", "$ShellExecuteProcess", leaves::release_81},
        // The copy runs to its end, but what it achieved cannot be read: no success is claimed.
        {"install, the copy's exit code unreadable", L"synchronize", starts::setup, L"valmox2-setup-demo.exe",
         L"-Q --as-admin", false, 240, "full", "  install.path", "GetExitCodeProcess() failed with 5",
         leaves::release_81},
    };
    const install_layout l = layout_of(true);
    std::wstring everyone_dir = l.dir;
    everyone_dir.pop_back();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const machine_snapshot before = take_snapshot();
        if (c.installed_before) {
            ASSERT_TRUE(install_for_everyone());
        }
        const elevation_broker broker(c.broker);
        ASSERT_TRUE(broker.ready());
        scratch_folder logs(L"vx-elevation-log");
        const std::wstring log = logs / L"run.log";
        std::wstring program = bin_folder() + L"valmox2-setup-brokered.exe";
        std::wstring arguments = L"--package " + in_quotes(bin_folder() + (c.package ? c.package : L"")) + L" " + c.arguments;
        if (c.program == starts::uninstaller) {
            program = l.dir + L"uninstall.exe";
            ASSERT_TRUE(CopyFileW((bin_folder() + L"uninstall-brokered.exe").c_str(), program.c_str(), FALSE));
            arguments = c.arguments;
        }
        const std::set<std::wstring> settings_before = settings_files();

        PROCESS_INFORMATION process{};
        ASSERT_TRUE(start_program(bin_folder() + L"run_limited.exe",
                                  in_quotes(program) + L" " + arguments + L" --log " + in_quotes(log), 0, process));
        CloseHandle(process.hThread);
        if (c.program == starts::wizard) install_for_everyone_in_the_wizard();
        const run_result run = wait_for(process.hProcess, 180000);
        CloseHandle(process.hProcess);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exit_code, c.exit_code);

        const std::string text = read_file_bytes(log);
        EXPECT_NE(text.find(c.log_line), std::string::npos) << text;
        if (c.program == starts::uninstaller) {
            // The started uninstaller and its elevated copy each begin the removal; only a copy
            // without full rights would say that it lacks them.
            const size_t first = text.find("Uninstalling Valmox 2 from");
            EXPECT_NE(text.find("Uninstalling Valmox 2 from", first + 1), std::string::npos) << text;
            EXPECT_EQ(text.find("needs full administrative rights"), std::string::npos) << text;
        } else {
            // The settings go into the log before the copy starts, one line each.
            const size_t handed = text.find("Settings for the elevated copy:");
            ASSERT_NE(handed, std::string::npos) << text;
            EXPECT_EQ(copy_rights(text, handed), c.copy) << text;
            const size_t copy_start = text.find("Environment:", handed);
            const std::string settings = text.substr(handed, copy_start == std::string::npos ? std::string::npos : copy_start - handed);
            EXPECT_NE(settings.find(c.handed), std::string::npos) << settings;
            if (c.handed == std::string("  install.path")) {
                EXPECT_NE(settings.find(utf8_of(everyone_dir)), std::string::npos) << settings;
            }
        }
        EXPECT_EQ(settings_files(), settings_before) << "a settings file was left behind";

        switch (c.machine) {
        case leaves::release_81:
        case leaves::release_82:
            EXPECT_EQ(version_of(l.dir + L"valmox2.exe"), c.machine == leaves::release_81 ? "1.81.23.0" : "1.82.0.0");
            EXPECT_TRUE(key_exists(l.root, uninstall_key));
            EXPECT_FALSE(key_exists(layout_of(false).root, uninstall_key)) << "installed for one user instead";
            break;
        case leaves::nothing:
            EXPECT_EQ(version_of(l.dir + L"valmox2.exe"), "none");
            EXPECT_FALSE(key_exists(l.root, uninstall_key));
            break;
        case leaves::as_before:
            for (const std::wstring& difference : snapshot_differences(before, take_snapshot()))
                ADD_FAILURE() << utf8_of(difference);
            break;
        }
        remove_installations();
        clear_everyone_folder();
    }
}
