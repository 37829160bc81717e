#include <gtest/gtest.h>

#include "log/utf8.h"
#include "platform/entry_points.h"
#include "platform/process.h"
#include "platform/token.h"
#include "sys_test_support.h"

namespace {

constexpr unsigned builtin_administrators = 26;

std::wstring probe_exe()
{
    return L"\"" + bin_folder() + L"sys_probe.exe\"";
}

std::wstring cmd_exe()
{
    return sys_system_folder() + L"cmd.exe";
}

// Wine starts every process with a full administrator token, as an elevated setup would run.
TEST(sys_token, elevated_administrator)
{
    uint32_t elevation = 0;
    collect_errors cb;
    ASSERT_TRUE(get_elevation(elevation, &cb));
    EXPECT_EQ(elevation, 3u);
    EXPECT_TRUE(is_admin());
    bool member = false;
    ASSERT_TRUE(check_membership(builtin_administrators, member));
    EXPECT_TRUE(member);
    EXPECT_TRUE(cb.records.empty());
}

TEST(sys_token, membership_of_a_group_the_token_lacks)
{
    bool member = true;
    ASSERT_TRUE(check_membership(WinBuiltinGuestsSid, member));
    EXPECT_FALSE(member);
    EXPECT_FALSE(check_membership(0xFFFF, member));  // no such well-known SID
    EXPECT_FALSE(member);
}

TEST(sys_token, quota_privilege_of_an_administrator)
{
    collect_errors cb;
    EXPECT_TRUE(enable_quota_privilege(&cb));
    EXPECT_TRUE(cb.records.empty());
}

// A process of an administrator started with the limited token still counts as an administrator:
// on Windows its Administrators entry is deny-only and the answer comes from the linked token
// (Wine leaves the entry enabled). Exit code: elevation * 10 + is_admin.
TEST(sys_token, limited_child_of_an_administrator_counts_as_administrator)
{
    const run_result limited = run_command(L"\"" + bin_folder() + L"run_limited.exe\" " + probe_exe() + L" token");
    ASSERT_TRUE(limited.finished);
    EXPECT_EQ(limited.exit_code, 21u);

    const run_result full = run_command(probe_exe() + L" token");
    ASSERT_TRUE(full.finished);
    EXPECT_EQ(full.exit_code, 31u);
}

// The probe starts without a console, as the setup does when started from the desktop (Wine
// would otherwise hand the test's console on even to a GUI program).
// A token without SeIncreaseQuotaPrivilege (a user's filtered token on Windows): the adjustment
// "succeeds" with error 1300, which counts as a failure, and the shell token is still looked for.
TEST(sys_token, quota_privilege_missing_from_the_token)
{
    const run_result removed = run_command(probe_exe() + L" quota-removed");
    ASSERT_TRUE(removed.finished);
    EXPECT_EQ(removed.exit_code, 1300u);
    const run_result full = run_command(probe_exe() + L" quota");
    ASSERT_TRUE(full.finished);
    EXPECT_EQ(full.exit_code, 0u);
}

TEST(sys_console, opened_in_utf8_with_quick_edit_and_sized)
{
    const run_result result = run_command(probe_exe() + L" console", DETACHED_PROCESS);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exit_code, 0u);
}

TEST(sys_console, second_open_is_a_programming_error)
{
    const run_result result = run_command(probe_exe() + L" console-twice", DETACHED_PROCESS);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exit_code, 3u);  // fatal_error's exit code
}

TEST(sys_process, shell_execute_starts_and_hands_out_the_process)
{
    for (bool elevate : {false, true}) {
        collect_errors cb;
        unique_handle process;
        ASSERT_TRUE(shell_execute(cmd_exe(), L"/c exit 7", elevate, &process, &cb)) << elevate;
        ASSERT_TRUE(process.valid());
        const run_result result = wait_for(process.get());
        EXPECT_TRUE(result.finished);
        EXPECT_EQ(result.exit_code, 7u);
        EXPECT_TRUE(cb.records.empty());
    }
}

TEST(sys_process, shell_execute_failure_names_the_verb)
{
    const std::wstring missing = bin_folder() + L"no-such-program.exe";
    const struct {
        bool elevate;
        const char* api;
    } cases[] = {{false, "ShellExecuteEx[-]"}, {true, "ShellExecuteEx[runas]"}};
    for (const auto& c : cases) {
        collect_errors cb;
        EXPECT_FALSE(shell_execute(missing, L"--foreground", c.elevate, nullptr, &cb));
        ASSERT_EQ(cb.records.size(), 1u);
        EXPECT_EQ(cb.records[0].api, c.api);
        EXPECT_EQ(cb.records[0].code, static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(cb.records[0].details, to_utf8(missing) + " --foreground");
    }
}

// The test process stands in for the desktop shell: its own window becomes the shell window, so
// the shell token is a copy of the test's token.
class shell_window_stand_in {
public:
    shell_window_stand_in()
    {
        using set_shell_window = BOOL(WINAPI*)(HWND);
        const auto set = reinterpret_cast<set_shell_window>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetShellWindow")));
        window_ = CreateWindowExW(0, L"STATIC", L"shell", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        set_ = set && window_ && set(window_);
    }
    ~shell_window_stand_in()
    {
        if (window_)
            DestroyWindow(window_);
    }
    shell_window_stand_in(const shell_window_stand_in&) = delete;
    shell_window_stand_in& operator=(const shell_window_stand_in&) = delete;
    bool set() const { return set_; }

private:
    HWND window_ = nullptr;
    bool set_ = false;
};

TEST(sys_process, shell_token_start_needs_a_shell_window)
{
    ASSERT_EQ(GetShellWindow(), nullptr) << "the test expects no desktop shell";
    collect_errors cb;
    EXPECT_FALSE(launch_unelevated(cmd_exe(), L"/c exit 5", &cb));
    EXPECT_TRUE(cb.has("GetShellWindow"));
    EXPECT_FALSE(cb.has("CreateProcessWithTokenW"));

    // A failed start leaves the handles empty, whatever they held before.
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    process_handles started;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), started.process.put(), 0,
                                FALSE, DUPLICATE_SAME_ACCESS));
    started.process_id = GetCurrentProcessId();
    EXPECT_FALSE(start_with_shell_token(cmd_exe() + L" /c exit 5", startup, started));
    EXPECT_FALSE(started.process.valid());
    EXPECT_FALSE(started.thread.valid());
    EXPECT_EQ(started.process_id, 0u);
}

TEST(sys_process, starts_with_the_token_of_the_shell_windows_process)
{
    shell_window_stand_in shell;
    ASSERT_TRUE(shell.set());
    ASSERT_NE(GetShellWindow(), nullptr);

    collect_errors cb;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    process_handles started;
    ASSERT_TRUE(start_with_shell_token(probe_exe() + L" token", startup, started, &cb));
    ASSERT_TRUE(started.process.valid());
    ASSERT_TRUE(started.thread.valid());
    // The handles are the new process and its first thread, not a stale pair.
    EXPECT_EQ(GetProcessId(started.process.get()), started.process_id);
    EXPECT_EQ(GetThreadId(started.thread.get()), started.thread_id);
    EXPECT_EQ(GetProcessIdOfThread(started.thread.get()), started.process_id);
    EXPECT_NE(started.process_id, GetCurrentProcessId());
    const run_result result = wait_for(started.process.get());
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exit_code, 31u);  // the stand-in shell runs fully elevated

    // launch_unelevated closes the handles at once: its effect is a file the child writes.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring marker = std::wstring(temp) + L"valmox2 sys launch.txt";
    DeleteFileW(marker.c_str());
    ASSERT_TRUE(launch_unelevated(cmd_exe(), L"/c echo started> \"" + marker + L"\"", &cb));
    bool written = false;
    for (int i = 0; i < 600 && !written; ++i) {
        written = GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (!written)
            Sleep(100);
    }
    EXPECT_TRUE(written);
    DeleteFileW(marker.c_str());
    EXPECT_TRUE(cb.records.empty() || (cb.records.size() <= 2 && cb.records[0].api == "AdjustTokenPrivileges"));
}

}  // namespace
