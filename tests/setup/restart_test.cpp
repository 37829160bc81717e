// The hand-over to an elevated copy: the command-line tail, the settings file (its name, its text,
// the hold that keeps it unchanged while the copy reads it, its removal) and the restart itself
// with a stand-in for the copy, from a local disk and from a drive the system reports as remote.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <regex>
#include <string>

#include "log/utf8.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/special_folder.h"
#include "setup/elevated_restart.h"
#include "setup/settings_file.h"
#include "setup/settings_sets.h"
#include "setup/setup_context.h"
#include "support/file_bytes.h"
#include "support/error_collector.h"
#include "support/process_runner.h"

namespace {


// restart_tail builds the text that goes before the restart's own arguments. The cases show its
// rules. "--console " appears only when console is set. "--package <path> " appears only when
// package_path is non-empty and differs from self by exact, case-sensitive comparison. A path with
// a space is quoted. Every piece ends with a space.
TEST(restart, command_line_tail)
{
    const struct {
        bool console;
        const wchar_t* self;
        const wchar_t* package;
        const wchar_t* tail;
    } cases[] = {
        {false, L"C:\\dl\\setup.exe", L"C:\\dl\\setup.exe", L""},
        {true, L"C:\\dl\\setup.exe", L"C:\\dl\\setup.exe", L"--console "},
        {false, L"C:\\dl\\setup.exe", L"", L""},
        {false, L"C:\\dl\\setup.exe", L"D:\\pkg.exe", L"--package D:\\pkg.exe "},
        {true, L"C:\\dl\\setup.exe", L"D:\\my files\\pkg.exe", L"--console --package \"D:\\my files\\pkg.exe\" "},
        {false, L"C:\\dl\\setup.exe", L"C:\\DL\\SETUP.EXE", L"--package C:\\DL\\SETUP.EXE "},  // exact comparison
    };
    for (const auto& c : cases) {
        // A fresh context for each case, so the console flag or package path of one case cannot
        // carry into the next.
        setup_context2 ctx;
        ctx.console = c.console;
        ctx.self = c.self;
        ctx.package_path = c.package;
        EXPECT_EQ(restart_tail(ctx), c.tail);
    }
}

TEST(settings_file, written_new_held_against_writers_and_read_back_whole)
{
    uint32_t mode = ui_hidden;
    bool console = true;
    install_settings written(mode, console, true);
    written.path = L"C:\\Program Files\\Valmox 2\\";
    // A UNC path with a non-ASCII letter, so the later comparison of app_template shows that such
    // text survives the write and the parse.
    written.app_template = L"\\\\server\\share\\t\u00e9mplate";
    written.launch_app = true;
    written.ui_rect = rect32{10, 20, 630, 470};

    collect_errors errors;
    held_settings_file file;
    // On success the held object names the file it wrote. Its name is checked relative to the
    // temporary folder just below.
    ASSERT_TRUE(write_settings_file(written.store, L"", file, &errors));
    std::wstring temp;
    ASSERT_TRUE(get_temp_folder(temp));
    // The regex allows no backslash and exactly 16 lowercase hex digits, so the file must sit
    // directly in the temporary folder, for example "valmox2-setup-0123456789abcdef.ini".
    const std::wstring name = file.path().substr(temp.size());
    EXPECT_EQ(file.path().substr(0, temp.size()), temp);
    EXPECT_TRUE(std::regex_match(to_utf8(name), std::regex("valmox2-setup-[0-9a-f]{16}\\.ini"))) << to_utf8(name);

    // Held: readers come in, writers and deleters do not.
    std::string text;
    // A read while the file is held must succeed, so the hold shares read access.
    ASSERT_TRUE(read_settings_file(file.path(), text, &errors));
    // The open asks for write access and offers read and write sharing itself. A failure with
    // ERROR_SHARING_VIOLATION therefore comes from the holder's handle, not from permissions or
    // from this open's own sharing.
    HANDLE writer = CreateFileW(file.path().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
    EXPECT_FALSE(DeleteFileW(file.path().c_str()));

    // The text parses into a fresh set that writes the same text again.
    uint32_t mode2 = ui_interactive;
    bool console2 = false;
    // The read-back set starts from other values (interactive mode, console off, no administrator
    // default). Identical text after the parse therefore shows every value came from the file.
    install_settings read_back(mode2, console2, false);
    // The parse also stores into mode2 through the reference the set was built with, which is why
    // mode2 is expected to read ui_hidden afterwards.
    read_back.store.parse(text, to_utf8(file.path()));
    std::string again;
    ASSERT_TRUE(read_back.store.write(again));
    EXPECT_EQ(again, text);
    EXPECT_EQ(read_back.app_template, written.app_template);
    EXPECT_EQ(mode2, uint32_t{ui_hidden});
    EXPECT_TRUE(errors.records.empty());

    // The path is kept in a local before removal, so the existence check uses the name the file
    // had while it was held.
    const std::wstring path = file.path();
    file.remove();
    EXPECT_FALSE(is_file(path));
}

// A newline inside a value would begin a new line that reads as a key of its own (here ui.mode).
// The write must refuse before creating a file, and the first error must carry the api
// "$IniWrite".
TEST(settings_file, a_value_that_would_split_a_line_is_refused_before_any_file)
{
    uint32_t mode = ui_hidden;
    bool console = false;
    install_settings settings(mode, console, false);
    settings.path = L"C:\\x\nui.mode 1";
    collect_errors errors;
    held_settings_file file;
    EXPECT_FALSE(write_settings_file(settings.store, L"", file, &errors));
    EXPECT_FALSE(file.written());
    ASSERT_FALSE(errors.records.empty());
    EXPECT_EQ(errors.records[0].api, "$IniWrite");
}

struct child_report {
    std::string self, args, read, write, text;
};

// The report is line based. The first three lines lose their first five characters, the fourth
// loses six, the fifth is skipped, and the rest is kept whole as text.
child_report parse_report(const std::string& report)
{
    child_report r;
    size_t at = 0;
    auto line = [&]() {
        const size_t end = report.find('\n', at);
        std::string piece = report.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // After the last line, at is left at the end of the report, so a further call returns an
        // empty piece.
        at = end == std::string::npos ? report.size() : end + 1;
        return piece;
    };
    r.self = line().substr(5);
    r.args = line().substr(5);
    r.read = line().substr(5);
    r.write = line().substr(6);
    line();  // "text"
    r.text = report.substr(at);
    return r;
}

// The restart with the stand-in copy: started from the given path, it reports into the temporary
// folder beside the settings file, and ends with 42.
struct restart_run {
    bool ok = false;
    restart_outcome outcome;
    child_report report;
    std::wstring settings_path;
};

restart_run run_restart(const std::wstring& self)
{
    restart_run run;
    uint32_t mode = ui_hidden;
    bool console = false;
    install_settings settings(mode, console, true);
    settings.path = L"C:\\Program Files\\Valmox 2\\";
    collect_errors errors;
    // The child reports these parameters as two separate arguments and the settings file's path as
    // a third.
    run.ok = restart_elevated(self, L"--elevating --install", settings.store, run.outcome, &errors);
    // The report names the settings file as the last argument.
    std::wstring temp;
    (void)get_temp_folder(temp);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((temp + L"valmox2-setup-*.ini.report").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        const std::wstring report_path = temp + data.cFileName;
        run.report = parse_report(read_file_bytes(report_path));
        // Dropping the seven characters of ".report" gives the settings file's path. For example
        // "...-0123456789abcdef.ini.report" becomes "...-0123456789abcdef.ini".
        run.settings_path = report_path.substr(0, report_path.size() - 7);
        // The report is deleted so that a later run's search cannot find this one.
        DeleteFileW(report_path.c_str());
        FindClose(find);
    }
    return run;
}

TEST(restart, the_copy_runs_with_the_held_file_and_its_exit_code_comes_back)
{
    const restart_run run = run_restart(bin_folder() + L"restart_child.exe");
    ASSERT_TRUE(run.ok);
    EXPECT_TRUE(run.outcome.ran);
    EXPECT_EQ(run.outcome.exit_code, 42u);
    // The copy could read the settings file while it ran.
    EXPECT_EQ(run.report.read, "1");
    EXPECT_EQ(run.report.write, "0");  // nobody can change what the copy is told
    EXPECT_NE(run.report.text.find("install.path"), std::string::npos) << run.report.text;
    // The child brackets each argument it received, so this checks both the split of the
    // parameters and that the settings path comes last.
    EXPECT_EQ(run.report.args, "[--elevating] [--install] [" + to_utf8(run.settings_path) + "]");
    // The two paths are compared without regard to case, since the path the child reports for
    // itself may differ in case from the one built here.
    EXPECT_EQ(_stricmp(run.report.self.c_str(), to_utf8(bin_folder() + L"restart_child.exe").c_str()), 0);
    // Started from its own path: no copy folder.
    std::wstring local;
    ASSERT_TRUE(get_special_folder(28, local));
    EXPECT_FALSE(is_folder(with_backslash(local) + L"Valmox2.Temp"));
    // Once the restart returns, the held settings file is gone.
    EXPECT_FALSE(is_file(run.settings_path));
}

// A program that does not exist must make restart_elevated return false with outcome.ran false.
// The last error must be named "ShellExecuteEx[runas]", and no settings file may be left in the
// temporary folder.
TEST(restart, a_program_that_cannot_start_fails_the_restart_and_leaves_no_file)
{
    uint32_t mode = ui_hidden;
    bool console = false;
    install_settings settings(mode, console, true);
    collect_errors errors;
    restart_outcome outcome;
    EXPECT_FALSE(restart_elevated(bin_folder() + L"no-such-program.exe", L"--elevating --install", settings.store,
                                  outcome, &errors));
    EXPECT_FALSE(outcome.ran);
    ASSERT_FALSE(errors.records.empty());
    EXPECT_EQ(errors.records.back().api, "ShellExecuteEx[runas]");
    std::wstring temp;
    ASSERT_TRUE(get_temp_folder(temp));
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((temp + L"valmox2-setup-*.ini").c_str(), &data);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
}

// A network share: Wine serves "\\\\server\\share\\" from the prefix's dosdevices\\unc\\server\\share
// folder. (A drive letter on a remote file system would need a real network mount: Wine takes a
// drive's type from the host's file system.)
class network_share : public testing::Test {
protected:
    // Outside Wine, WINEPREFIX is unset and the whole fixture is skipped.
    void SetUp() override
    {
        wchar_t prefix[MAX_PATH] = {};
        if (!GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH))
            GTEST_SKIP() << "not running under Wine";
        std::wstring unix_path = prefix;
        // The Unix prefix's forward slashes become backslashes, so the prefix can be used as a
        // Windows path under drive Z:.
        for (wchar_t& unit : unix_path)
            unit = unit == L'/' ? L'\\' : unit;
        // The process id in the server name keeps concurrent test runs from sharing one folder.
        server_ = L"vxserver" + std::to_wstring(GetCurrentProcessId());
        folder_ = L"Z:" + unix_path + L"\\dosdevices\\unc\\" + server_ + L"\\share\\";
        ASSERT_TRUE(create_folder(folder_, nullptr));
        ASSERT_TRUE(CopyFileW((bin_folder() + L"restart_child.exe").c_str(), (folder_ + L"restart_child.exe").c_str(),
                              FALSE));
    }
    void TearDown() override
    {
        // folder_ is still empty when SetUp skipped before assigning it, and then there is nothing
        // to remove.
        if (folder_.empty())
            return;
        DeleteFileW((folder_ + L"restart_child.exe").c_str());
        (void)remove_folder(folder_);
        (void)remove_folder(folder_.substr(0, folder_.size() - 6));  // the server's folder
    }
    std::wstring server_;
    std::wstring folder_;
};

TEST_F(network_share, the_copy_runs_from_the_local_application_data_and_is_removed_after)
{
    // The UNC name of the copy placed in folder_ by SetUp, which Wine serves as a network share.
    const std::wstring child = L"\\\\" + server_ + L"\\share\\restart_child.exe";
    EXPECT_TRUE(runs_from_network(child));
    EXPECT_FALSE(runs_from_network(L"C:\\setup.exe"));

    const restart_run run = run_restart(child);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.outcome.exit_code, 42u);
    std::wstring local;
    ASSERT_TRUE(get_special_folder(28, local));
    // The copy folder is expected as Valmox2.Temp under the special folder. The child must report
    // running from there, and the folder and its program must be gone once the restart returns.
    const std::wstring copy_folder = with_backslash(local) + L"Valmox2.Temp\\";
    EXPECT_EQ(_stricmp(run.report.self.c_str(), to_utf8(copy_folder + L"restart_child.exe").c_str()), 0)
        << run.report.self;
    EXPECT_FALSE(is_file(copy_folder + L"restart_child.exe"));
    EXPECT_FALSE(is_folder(copy_folder));
}

}  // namespace
