// The log file of a run (--log, and the temporary log that a failed unattended run keeps) and the
// help text, with the real program under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/dialog_driver.h"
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

std::wstring temp_folder()
{
    wchar_t temp[MAX_PATH + 1] = {};
    return std::wstring(temp, GetTempPathW(MAX_PATH + 1, temp));
}

// The temporary logs of earlier runs, by name.
std::set<std::wstring> temporary_logs()
{
    std::set<std::wstring> names;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((temp_folder() + L"valmox2-setup-*.log").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do
        names.insert(data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

std::vector<std::wstring> new_temporary_logs(const std::set<std::wstring>& before)
{
    std::vector<std::wstring> added;
    for (const std::wstring& name : temporary_logs())
        if (!before.count(name))
            added.push_back(name);
    return added;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Runs the program with its standard output going to a file, as "program > file" in a command
// window does, and answers what it wrote.
std::string output_of(const std::wstring& arguments, const std::wstring& output_file, run_result& result)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileW(output_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return "";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::wstring command = L"\"" + demo_package() + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                        &process) != FALSE;
    CloseHandle(output);
    if (!started)
        return "";
    CloseHandle(process.hThread);
    result = wait_for(process.hProcess);
    CloseHandle(process.hProcess);
    return read_file_bytes(output_file);
}

// Every exit code of the README's table ("| 1100, 2100 | ..." rows under "## Exit codes").
std::vector<std::string> readme_exit_codes()
{
    const char* source = std::getenv("VX_SOURCE_DIR");
    std::ifstream readme(std::string(source ? source : ".") + "/README.md");
    std::vector<std::string> codes;
    std::string line;
    bool in_table = false;
    while (std::getline(readme, line)) {
        if (line.rfind("## ", 0) == 0)
            in_table = line == "## Exit codes";
        if (!in_table || line.size() < 3 || line[0] != '|' || !std::isdigit(static_cast<unsigned char>(line[2])))
            continue;
        std::istringstream cell(line.substr(1, line.find('|', 1) - 1));
        std::string code;
        while (std::getline(cell, code, ',')) {
            code.erase(0, code.find_first_not_of(' '));
            code.erase(code.find_last_not_of(' ') + 1);
            codes.push_back(code);
        }
    }
    return codes;
}

class log_and_help_run : public testing::Test {
protected:
    void SetUp() override { remove_installations(); }
    void TearDown() override
    {
        remove_installations();
        for (const std::wstring& name : new_temporary_logs(logs_before_))
            DeleteFileW((temp_folder() + name).c_str());
    }

    const std::set<std::wstring> logs_before_ = temporary_logs();
    scratch_folder scratch_{L"vx-log"};
};

TEST_F(log_and_help_run, help_prints_options_and_every_exit_code_and_touches_nothing)
{
    const std::vector<std::string> codes = readme_exit_codes();
    ASSERT_GE(codes.size(), 20u) << "the README's exit-code table was not found";
    const machine_snapshot before = take_snapshot();
    const wchar_t* cases[] = {L"--help", L"-h", L"/?", L"-Q --as-admin --help", L"--log x.log --help --bogus"};
    for (const wchar_t* arguments : cases) {
        SCOPED_TRACE(utf8_of(arguments));
        run_result run;
        const std::string text = output_of(arguments, scratch_.path() + L"help.txt", run);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exit_code, 0u);
        EXPECT_EQ(text.rfind("Valmox 2 Setup " VX_VERSION_TEXT "\r\n", 0), 0u) << text;
        for (const char* option : {"--express", "--hidden", "--as-admin", "--as-user", "--auto-launch", "-e PATH",
                                   "--package PATH", "--log PATH", "--console"})
            EXPECT_TRUE(contains(text, option)) << option;
        for (const std::string& code : codes)
            EXPECT_TRUE(contains(text, "\r\n  " + code + " ") || contains(text, "\r\n  " + code + ",") ||
                        contains(text, ", " + code + " "))
                << code;
    }
    for (const std::wstring& difference : snapshot_differences(before, take_snapshot()))
        ADD_FAILURE() << utf8_of(difference);
    EXPECT_TRUE(new_temporary_logs(logs_before_).empty());
    EXPECT_EQ(GetFileAttributesW(L"x.log"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(log_and_help_run, help_without_an_output_to_write_to_shows_the_message_box)
{
    // Started as from the Run box or a shortcut: no console to attach to, no output handles to
    // pass on (a child started without handles of its own is given this process's).
    FreeConsole();
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    SetStdHandle(STD_ERROR_HANDLE, nullptr);
    const driven_run run = run_and_answer(demo_package(), L"--help", L"OK");
    SetStdHandle(STD_OUTPUT_HANDLE, output);
    SetStdHandle(STD_ERROR_HANDLE, errors);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0u);
    ASSERT_EQ(run.dialogs.size(), 1u);
    EXPECT_TRUE(run.dialogs[0].own_box);
    EXPECT_NE(run.dialogs[0].text.find(L"--log PATH"), std::wstring::npos) << utf8_of(run.dialogs[0].text);
}

TEST_F(log_and_help_run, rejected_option_is_logged_with_a_pointer_to_the_help)
{
    const std::wstring log = scratch_.path() + L"rejected.log";
    const run_result run = run_program(demo_package(), L"-Q --log \"" + log + L"\" --bogus");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 102u);
    const std::string text = read_file_bytes(log);
    EXPECT_TRUE(contains(text, " 3   [--bogus]\r\n")) << text;
    EXPECT_TRUE(contains(text, " 0     Unrecognized parameter\r\n")) << text;
    EXPECT_TRUE(contains(text, " 0     Run with --help for the options\r\n")) << text;
    EXPECT_TRUE(new_temporary_logs(logs_before_).empty()) << "a run with --log keeps no temporary log";
}

// The fault of the install tests that needs no second process: a file where the program folder
// must go.
class failing_install {
public:
    failing_install() : programs_(layout_of(false).dir.substr(0, layout_of(false).dir.size() - 1))
    {
        const std::wstring parent = programs_.substr(0, programs_.rfind(L'\\'));
        created_parent_ = CreateDirectoryW(parent.c_str(), nullptr) != FALSE;
        write_file_bytes(programs_, "not a folder");
    }
    ~failing_install()
    {
        DeleteFileW(programs_.c_str());
        if (created_parent_)
            RemoveDirectoryW(programs_.substr(0, programs_.rfind(L'\\')).c_str());
    }

private:
    std::wstring programs_;
    bool created_parent_ = false;
};

TEST_F(log_and_help_run, failing_hidden_install_writes_its_lines_and_failure_to_the_log_file)
{
    const failing_install fault;
    const std::wstring log = scratch_.path() + L"install.log";
    write_file_bytes(log, "an older run's lines\r\n");
    const run_result run = run_program(demo_package(), L"-Q --as-user --log \"" + log + L"\"");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 250u);
    const std::string text = read_file_bytes(log);
    EXPECT_FALSE(contains(text, "an older run's lines")) << "a new run starts a new log";
    for (const char* line : {" 3   [-Q]\r\n", " 3 Environment:\r\n", " 3 Validating package...\r\n", "failed with"})
        EXPECT_TRUE(contains(text, line)) << line << "\n" << text;
    // Every line is time-stamped as on the console, and ends with CR LF.
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        EXPECT_EQ(line.size() > 34 && line[4] == '.' && line[23] == ' ' && line[24] == '(', true) << line;
        EXPECT_EQ(line.back(), '\r') << line;
    }
    EXPECT_TRUE(new_temporary_logs(logs_before_).empty());
}

TEST_F(log_and_help_run, elevated_copy_writes_to_the_same_log_file)
{
    const std::wstring log = scratch_.path() + L"elevated.log";
    // Under Wine the copy inherits the limited token and ends with 103, its lines logged first.
    const run_result run = run_program(bin_folder() + L"run_limited.exe",
                                       L"\"" + demo_package() + L"\" -Q --as-admin --log \"" + log + L"\"", 120000);
    ASSERT_TRUE(run.finished);
    const std::string text = read_file_bytes(log);
    const size_t restart = text.find(" 2 Restarting as Administrator...\r\n");
    const size_t copy = text.find(" 3   [--elevating]\r\n");
    ASSERT_NE(restart, std::string::npos) << text;
    ASSERT_NE(copy, std::string::npos) << text;
    EXPECT_LT(restart, copy);
    if (run.exit_code == 103u)
        EXPECT_TRUE(contains(text, "Started with --elevating, but no Admin priviles")) << text;
    else
        EXPECT_EQ(run.exit_code, 0u);
}

TEST_F(log_and_help_run, failed_unattended_run_keeps_its_log_in_the_temporary_folder)
{
    {
        const failing_install fault;
        const run_result run = run_program(demo_package(), L"-Q --as-user");
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exit_code, 250u);
    }
    const std::vector<std::wstring> kept = new_temporary_logs(logs_before_);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].size(), std::wstring(L"valmox2-setup-20261213-091405.log").size()) << utf8_of(kept[0]);
    const std::string text = read_file_bytes(temp_folder() + kept[0]);
    EXPECT_TRUE(contains(text, " 3   [-Q]\r\n")) << text;
    EXPECT_TRUE(contains(text, "failed with")) << text;
    EXPECT_TRUE(contains(text, " 2 The log is kept in ")) << text;

    // A run that succeeds, and an interactive one, keep none.
    const std::set<std::wstring> after_failure = temporary_logs();
    const run_result installed = run_program(demo_package(), L"-Q --as-user");
    ASSERT_TRUE(installed.finished);
    EXPECT_EQ(installed.exit_code, 0u);
    EXPECT_TRUE(new_temporary_logs(after_failure).empty());
}

}  // namespace
