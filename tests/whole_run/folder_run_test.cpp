// Where an installation goes: the folder an unattended run hands to its elevated copy, and the
// folders the setup refuses, through the settings file and through --folder, with the machine
// left exactly as it was.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "log/ref_counted.h"
#include "log/utf8.h"
#include "setup/run/command_line.h"
#include "setup/run/direct_run.h"
#include "setup/run/setup_app.h"
#include "support/capture_logger.h"
#include "support/file_bytes.h"
#include "support/installation.h"
#include "support/machine_snapshot.h"
#include "support/process_runner.h"
#include "support/scratch_folder.h"
#include "support/utf8_text.h"

namespace {

std::wstring demo_package()
{
    return bin_folder() + L"valmox2-setup-demo.exe";
}

// The current folder changed for one scope: the setup's own start resolves relative paths
// against it, and the elevated copy starts in another one.
class current_folder {
public:
    explicit current_folder(const std::wstring& folder)
    {
        GetCurrentDirectoryW(MAX_PATH, previous_);
        EXPECT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    }
    ~current_folder() { SetCurrentDirectoryW(previous_); }
    current_folder(const current_folder&) = delete;
    current_folder& operator=(const current_folder&) = delete;

private:
    wchar_t previous_[MAX_PATH] = {};
};

// What the stand-in copy (tests/fixtures/restart_child) was given: its arguments, each in
// "[ ]", and the settings file's text. It writes them beside the settings file and ends with 42.
struct copy_report {
    std::vector<std::string> args;
    std::string text;
};

bool take_copy_report(copy_report& report)
{
    wchar_t temp[MAX_PATH + 1] = {};
    const std::wstring folder(temp, GetTempPathW(MAX_PATH + 1, temp));
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"valmox2-setup-*.ini.report").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    const std::wstring path = folder + data.cFileName;
    const std::string bytes = read_file_bytes(path);
    DeleteFileW(path.c_str());
    const size_t args_at = bytes.find("\nargs [");
    const size_t args_end = bytes.find("]\n", args_at);
    const size_t text_at = bytes.find("\ntext\n");
    if (args_at == std::string::npos || args_end == std::string::npos || text_at == std::string::npos) return false;
    const std::string args = bytes.substr(args_at + 7, args_end - args_at - 7);
    for (size_t at = 0;;) {
        const size_t end = args.find("] [", at);
        report.args.push_back(args.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 3;
    }
    report.text = bytes.substr(text_at + 6);
    return true;
}

// The value of a key in a settings text: the rest of its line after the blanks that follow it.
std::string value_of(const std::string& text, const std::string& key)
{
    const size_t line = text.find("\n" + key + " ");
    if (line == std::string::npos) return "<no " + key + ">";
    const size_t value = text.find_first_not_of(' ', line + 1 + key.size());
    return text.substr(value, text.find('\r', value) - value);
}

class folder_run : public testing::Test {
protected:
    void SetUp() override { remove_installations(); }
    void TearDown() override { remove_installations(); }
};

// An unattended install for everyone from a user without full rights, started in the folder of
// its package with a relative --package: the direct run goes up to the hand-over in process, with
// the stand-in in place of the elevated copy. What the copy was given must be enough for the real
// setup to install from another current folder, as the elevated copy starts in the system's.
TEST_F(folder_run, the_elevated_copy_gets_the_folder_and_an_absolute_package)
{
    int code = -1;
    std::string log;
    {
        const current_folder in_bin(bin_folder());
        auto logger = ref_ptr<capture_logger>::adopt(new capture_logger);
        setup_app app;
        ASSERT_TRUE(app.context.probe(L"Valmox 2"));
        app.context.set_logger(logger.get());
        std::wstring args[] = {L"valmox2-setup-demo.exe", L"-Q", L"--as-admin", L"--package",
                               L"valmox2-setup-demo.exe"};
        wchar_t* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data()};
        ASSERT_TRUE(parse_command_line(5, argv, app));
        app.context.self = bin_folder() + L"restart_child.exe";
        app.context.needs_elevation = true;  // as with the limited token of a user without full rights
        code = run_direct(app);
        app.context.set_logger(nullptr);
        log = logger->text;
    }
    ASSERT_EQ(code, 42) << log;
    copy_report report;
    ASSERT_TRUE(take_copy_report(report)) << log;
    ASSERT_EQ(report.args.size(), 5u);
    EXPECT_EQ(report.args[0], "--package");
    EXPECT_EQ(report.args[1], to_utf8(demo_package()));
    EXPECT_EQ(report.args[2] + " " + report.args[3], "--elevating --install");
    const install_layout everyone = layout_of(true);
    EXPECT_EQ(value_of(report.text, "install.path"), to_utf8(everyone.dir.substr(0, everyone.dir.size() - 1)))
        << report.text;

    // The real setup as the elevated copy, with what the stand-in was given, from elsewhere.
    scratch_folder elsewhere(L"vx-folder-copy");
    const std::wstring settings = elsewhere.write(L"settings.ini", report.text);
    std::wstring package;
    ASSERT_TRUE(from_utf8(report.args[1], package));
    run_result copy;
    {
        const current_folder in_scratch(elsewhere.path());
        copy = run_program(bin_folder() + L"valmox2-setup.exe",
                           L"--package \"" + package + L"\" --elevating --install \"" + settings + L"\"");
    }
    ASSERT_TRUE(copy.finished);
    EXPECT_EQ(copy.exit_code, 0u);
    EXPECT_NE(read_file_bytes(everyone.dir + L"uninstall.dat"), "<missing>");
}

std::wstring windows_folder()
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    return std::wstring(folder, length);
}

// One argument in double quotes, as the system's command-line rule reads it back: a backslash
// before the closing quote is doubled.
std::wstring quoted(const std::wstring& argument)
{
    return L"\"" + argument + (!argument.empty() && argument.back() == L'\\' ? L"\\\"" : L"\"");
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Each refused folder or group, through the elevated copy's settings file (ending with 1110) and
// through --folder (ending with 102): the log says why, and nothing on the machine changed.
TEST_F(folder_run, refused_folders_end_the_run_before_anything_is_written)
{
    scratch_folder scratch(L"vx-folder-run");
    const std::wstring existing_file = scratch.write(L"not-a-folder", "x");
    const struct {
        const char* name;
        std::wstring folder;
        const char* group;
        const char* why;  // part of the reason the log gives
    } cases[] = {
        {"relative", L"Valmox 2", "Valmox 2", "must be a full path"},
        {"up to the drive root", L"C:\\Valmox\\..", "Valmox 2", "root of a drive"},
        {"long form", L"\\\\?\\C:\\Valmox 2", "Valmox 2", "\\\\?\\ form"},
        {"over-long", L"C:\\" + std::wstring(250, L'v'), "Valmox 2", "too long"},
        {"drive root", L"C:\\", "Valmox 2", "root of a drive"},
        {"Windows folder", windows_folder(), "Valmox 2", "Windows folder"},
        {"system32", windows_folder() + L"\\system32\\Valmox", "Valmox 2", "Windows folder"},
        {"existing file", existing_file, "Valmox 2", "existing file"},
        {"group leaving the Start Menu", L"C:\\Custom Place\\Valmox", "..\\Startup", "single folder name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool group_case = std::string(c.group) != "Valmox 2";
        const std::string settings_text = "\xEF\xBB\xBF\r\ninstall.path " + utf8_of(c.folder) + "\r\ninstall.group " +
                                          c.group + "\r\ninstall.as_admin 0\r\nui.mode 3\r\n";
        const std::wstring settings = scratch.write(L"settings.ini", settings_text);
        const std::wstring log = scratch.path(L"run.log");
        const struct {
            std::wstring arguments;
            DWORD code;
        } runs[] = {
            {L"--log \"" + log + L"\" --elevating --install \"" + settings + L"\"", 1110u},
            {L"-Q --as-user --log \"" + log + L"\" --folder " + quoted(c.folder), 102u},
        };
        for (const auto& r : runs) {
            if (group_case && r.code == 102u) continue;  // the group has no option of its own
            SCOPED_TRACE(utf8_of(r.arguments));
            DeleteFileW(log.c_str());
            const machine_snapshot before = take_snapshot();
            const run_result run = run_program(demo_package(), r.arguments);
            const machine_snapshot after = take_snapshot();
            ASSERT_TRUE(run.finished);
            EXPECT_EQ(run.exit_code, r.code);
            const std::string text = read_file_bytes(log);
            EXPECT_TRUE(contains(text, " 0 Refused [") && contains(text, c.why)) << text;
            for (const std::wstring& difference : snapshot_differences(before, after))
                ADD_FAILURE() << utf8_of(difference);
        }
    }
    EXPECT_EQ(read_file_bytes(existing_file), "x");
}

// A folder of one's own: installed there, registered there, and removed again by the
// installation's own uninstaller, the folders it created included.
TEST_F(folder_run, a_chosen_folder_is_installed_and_removed_cleanly)
{
    const std::wstring parent = L"C:\\Custom Place";
    install_layout custom = layout_of(false);
    custom.dir = parent + L"\\Valmox\\";
    ASSERT_EQ(GetFileAttributesW(parent.c_str()), INVALID_FILE_ATTRIBUTES) << "left from an earlier run";
    const machine_snapshot before = take_snapshot();

    const run_result install = run_program(demo_package(), L"-Q --as-user --folder \"" + parent + L"\\Valmox\"");
    ASSERT_TRUE(install.finished);
    EXPECT_EQ(install.exit_code, 0u);
    EXPECT_NE(read_file_bytes(custom.dir + L"valmox2.exe"), "<missing>");
    const std::string query = output_of(
        L"reg.exe query \"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Valmox2\" /reg:64");
    EXPECT_TRUE(contains(query, "InstallLocation    REG_SZ    " + utf8_of(custom.dir))) << query;

    const run_result removal = run_program(custom.dir + L"uninstall.exe", L"/S");
    ASSERT_TRUE(removal.finished);
    EXPECT_EQ(removal.exit_code, 0u);
    EXPECT_EQ(GetFileAttributesW(parent.c_str()), INVALID_FILE_ATTRIBUTES);
    for (const std::wstring& difference : snapshot_differences(before, take_snapshot()))
        ADD_FAILURE() << utf8_of(difference);

    // Whatever a failure above left behind.
    remove_installation(custom);
    RemoveDirectoryW(parent.c_str());
}

}  // namespace
