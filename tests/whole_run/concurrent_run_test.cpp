// Setups and removals of Valmox 2 started while another one runs, with the real signed demo
// package and the real uninstaller under Wine: one run at a time holds the machine-wide lock, a
// second one waits for it, and none undoes what another one made.
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "log/logger.h"
#include "platform/handles.h"
#include "setup/exit_codes.h"
#include "setup/run_lock.h"
#include "support/file_bytes.h"
#include "support/installation.h"
#include "support/machine_snapshot.h"
#include "support/process_runner.h"
#include "support/scratch_folder.h"
#include "support/utf8_text.h"
#include "support/wait_until.h"

namespace {

const char waiting_line[] = " 2 Another setup or removal of Valmox 2 is running; waiting...";
// A run that waits the whole time, then ends: the lock's wait and a run's own time after it.
constexpr DWORD waiting_run_cap_ms = run_lock_wait_ms + generous_cap_ms;
constexpr DWORD uninstall_failed_code = 2;

std::wstring demo_package()
{
    return bin_folder() + L"valmox2-setup-demo.exe";
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

std::wstring lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towlower(c));
    return text;
}

std::wstring from_utf8(const std::string& text)
{
    std::wstring wide(text.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                                      static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return wide;
}

std::wstring without_backslash(std::wstring path)
{
    if (!path.empty() && path.back() == L'\\')
        path.pop_back();
    return path;
}

// A program started by the test; ended by force when the test leaves it running.
class started_program {
public:
    started_program(const std::wstring& program, const std::wstring& arguments)
    {
        if (start_program(program, arguments, 0, process_))
            CloseHandle(process_.hThread);
    }
    ~started_program()
    {
        if (process_.hProcess) {
            TerminateProcess(process_.hProcess, 99);
            WaitForSingleObject(process_.hProcess, 5000);
            CloseHandle(process_.hProcess);
        }
    }
    started_program(const started_program&) = delete;
    started_program& operator=(const started_program&) = delete;

    DWORD id() const { return process_.dwProcessId; }
    run_result wait(DWORD limit_ms)
    {
        if (!process_.hProcess)
            return run_result{};
        const run_result result = wait_for(process_.hProcess, limit_ms);
        CloseHandle(process_.hProcess);
        process_.hProcess = nullptr;
        return result;
    }

private:
    PROCESS_INFORMATION process_{};
};

// Another run that outlasts every wait: lock_holder.exe, which holds the lock until it is ended.
class lock_holder {
public:
    lock_holder()
    {
        const std::wstring name = L"Valmox2.Test.LockHeld." + std::to_wstring(GetCurrentProcessId());
        ready_.reset(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
        if (ready_ && start_program(bin_folder() + L"lock_holder.exe", name, 0, process_)) {
            CloseHandle(process_.hThread);
            const HANDLE either[] = {ready_.get(), process_.hProcess};
            holding_ = WaitForMultipleObjects(2, either, FALSE, generous_cap_ms) == WAIT_OBJECT_0;
        }
    }
    ~lock_holder() { end_by_force(); }
    lock_holder(const lock_holder&) = delete;
    lock_holder& operator=(const lock_holder&) = delete;

    bool holding() const { return holding_; }
    // As a setup that was killed: the lock is left abandoned.
    void end_by_force()
    {
        if (!process_.hProcess)
            return;
        TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, generous_cap_ms);
        CloseHandle(process_.hProcess);
        process_.hProcess = nullptr;
    }

private:
    unique_handle ready_;
    PROCESS_INFORMATION process_{};
    bool holding_ = false;
};

struct window_search {
    DWORD process_id;
    bool visible;
};

BOOL CALLBACK visit_window(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<window_search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->process_id && IsWindowVisible(window))
        search->visible = true;
    return TRUE;
}

bool shows_a_window(DWORD process_id)
{
    window_search search{process_id, false};
    EnumWindows(visit_window, reinterpret_cast<LPARAM>(&search));
    return search.visible;
}

void walk(const std::wstring& folder, std::vector<std::wstring>& found)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        found.push_back(folder + name);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            walk(folder + name + L"\\", found);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}


// Whether the item of a record's line is there: a file, a folder, or a key of the current user
// (an installation for one user lists no other kind).
bool is_there(char tag, const std::wstring& item)
{
    const DWORD attributes = GetFileAttributesW(item.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    switch (tag) {
    case 'f': return exists && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    case 'd': return exists && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    case 'k': return key_exists(HKEY_CURRENT_USER, item);
    default: return false;
    }
}

// The undo record held against the machine: every item it lists is there, and everything in the
// installation's folder and Start Menu group (the two folders included) is listed, so that the
// uninstaller would leave nothing of the installation and take nothing else.
std::vector<std::string> record_mismatches(const install_layout& l)
{
    std::vector<std::string> mismatches;
    const std::string record = read_file_bytes(l.dir + L"uninstall.dat");
    std::set<std::wstring> listed;
    size_t at = 0;
    for (size_t end; (end = record.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = record.substr(at, end - at);
        if (line.size() < 4 || line.compare(1, 2, ": ") != 0) {
            mismatches.push_back("not a line of the record: " + line);
            continue;
        }
        const std::wstring item = from_utf8(line.substr(3));
        if (!is_there(line[0], item))
            mismatches.push_back("listed but not there: " + line);
        listed.insert(lower(without_backslash(item)));
    }
    if (at != record.size())
        mismatches.push_back("a last line without its end: " + record.substr(at));
    std::vector<std::wstring> on_disk{without_backslash(l.dir), without_backslash(l.group)};
    walk(l.dir, on_disk);
    walk(l.group, on_disk);
    for (const std::wstring& item : on_disk)
        if (!listed.count(lower(item)))
            mismatches.push_back("there but not listed: " + utf8_of(item));
    return mismatches;
}

void expect_machine(const machine_snapshot& expected, const std::string& context)
{
    for (const std::wstring& difference : snapshot_differences(expected, take_snapshot()))
        ADD_FAILURE() << utf8_of(difference) << "\n" << context;
}

// The same, except for the bytes of the shortcut: a shell link holds the times of the file it
// points to, and each installation writes the application anew.
void expect_installation(const machine_snapshot& expected, const install_layout& l, const std::string& context)
{
    const std::wstring shortcut = L"~ " + lower(l.group) + L"valmox 2.lnk";
    for (const std::wstring& difference : snapshot_differences(expected, take_snapshot()))
        if (lower(difference) != shortcut)
            ADD_FAILURE() << utf8_of(difference) << "\n" << context;
}

class concurrent_run : public testing::Test {
protected:
    void SetUp() override { remove_installations(); }
    void TearDown() override { remove_installations(); }

    std::wstring log_argument(const std::wstring& name) const { return L"--log \"" + scratch_.path(name) + L"\""; }
    std::string log_of(const std::wstring& name) const { return read_file_bytes(scratch_.path(name)); }

    scratch_folder scratch_{L"vx-concurrent"};
};

// Twenty pairs of hidden installs for the current user started together. The one that comes
// second waits for the other and then updates its installation (0), or gives up after the lock's
// whole wait (110); it never fails and rolls back what the other one finished.
TEST_F(concurrent_run, two_hidden_installs_at_once_leave_one_complete_installation)
{
    const install_layout l = layout_of(false);
    const machine_snapshot clean = take_snapshot();
    // What one run alone leaves: every pair must leave the same.
    const run_result alone = run_program(demo_package(), L"-Q --as-user");
    ASSERT_TRUE(alone.finished);
    ASSERT_EQ(alone.exit_code, 0u);
    const machine_snapshot installed = take_snapshot();
    ASSERT_EQ(run_program(l.dir + L"uninstall.exe", L"/S").exit_code, 0u);
    expect_machine(clean, "after the removal of the single installation");

    int waited = 0;
    for (int pair = 1; pair <= 20 && !HasFailure(); ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        started_program first(demo_package(), L"-Q --as-user " + log_argument(L"first.log"));
        started_program second(demo_package(), L"-Q --as-user " + log_argument(L"second.log"));
        const run_result a = first.wait(waiting_run_cap_ms);
        const run_result b = second.wait(waiting_run_cap_ms);
        ASSERT_TRUE(a.finished && b.finished);
        const std::string logs = "first:\n" + log_of(L"first.log") + "second:\n" + log_of(L"second.log");
        for (const DWORD code : {a.exit_code, b.exit_code})
            EXPECT_TRUE(code == exit_success || code == exit_another_run) << code << "\n" << logs;
        EXPECT_TRUE(a.exit_code == exit_success || b.exit_code == exit_success) << logs;
        if (contains(logs, waiting_line))
            ++waited;

        expect_installation(installed, l, logs);
        for (const std::string& mismatch : record_mismatches(l))
            ADD_FAILURE() << mismatch << "\n" << logs;

        const run_result removal = run_program(l.dir + L"uninstall.exe", L"/S");
        EXPECT_TRUE(removal.finished);
        EXPECT_EQ(removal.exit_code, 0u);
        expect_machine(clean, "after the removal");
    }
    // The two runs of a pair did run at the same time: in some pairs one of them waited.
    std::printf("%d of 20 pairs: one run waited for the other\n", waited);
    EXPECT_GT(waited, 0);
}

// Another run holds the lock past the whole wait: a hidden setup (which would update the
// installation) and a removal, started together so that the test waits the lock's time once, both
// give up without changing anything; the hidden run shows no window while it waits. When the
// holder is then killed while a removal waits, the lock it leaves counts as free: the removal
// takes it, says so, and removes.
TEST_F(concurrent_run, runs_that_find_the_lock_held_past_their_wait_change_nothing)
{
    const install_layout l = layout_of(false);
    const machine_snapshot clean = take_snapshot();
    const run_result install = run_program(demo_package(), L"-Q --as-user");
    ASSERT_TRUE(install.finished);
    ASSERT_EQ(install.exit_code, 0u);
    const machine_snapshot installed = take_snapshot();

    lock_holder holder;
    ASSERT_TRUE(holder.holding());
    started_program setup(demo_package(), L"-Q --as-user " + log_argument(L"setup.log"));
    started_program removal(l.dir + L"uninstall.exe", L"/S " + log_argument(L"removal.log"));
    EXPECT_TRUE(wait_until([&] {
        return contains(log_of(L"setup.log"), waiting_line) && contains(log_of(L"removal.log"), waiting_line);
    })) << log_of(L"setup.log") << log_of(L"removal.log");
    EXPECT_FALSE(shows_a_window(setup.id()));
    const run_result s = setup.wait(waiting_run_cap_ms);
    const run_result r = removal.wait(waiting_run_cap_ms);
    ASSERT_TRUE(s.finished && r.finished);
    const std::string logs = "setup:\n" + log_of(L"setup.log") + "removal:\n" + log_of(L"removal.log");
    EXPECT_EQ(s.exit_code, static_cast<DWORD>(exit_another_run)) << logs;
    EXPECT_EQ(r.exit_code, uninstall_failed_code) << logs;
    EXPECT_TRUE(contains(log_of(L"setup.log"), " 0 It is still running: nothing was changed")) << logs;
    EXPECT_TRUE(contains(log_of(L"removal.log"), " 0 Another setup or removal of Valmox 2 is running.")) << logs;
    expect_machine(installed, logs);

    // Killed while a removal waits for it: the removal gets the lock it left, says so, and removes.
    started_program after(l.dir + L"uninstall.exe", L"/S " + log_argument(L"after.log"));
    EXPECT_TRUE(wait_until([&] { return contains(log_of(L"after.log"), waiting_line); })) << log_of(L"after.log");
    holder.end_by_force();
    const run_result a = after.wait(waiting_run_cap_ms);
    EXPECT_TRUE(a.finished);
    EXPECT_EQ(a.exit_code, 0u) << log_of(L"after.log");
    EXPECT_TRUE(contains(log_of(L"after.log"), " 2 The lock was left by a run that ended without letting go"))
        << log_of(L"after.log");
    expect_machine(clean, log_of(L"after.log"));
}

// The lock opens for whoever comes second, another user included: its list has one entry, which
// lets everyone wait on it and let go of it, and nothing more.
TEST_F(concurrent_run, the_lock_lets_every_user_wait_on_it_and_let_go_of_it)
{
    run_lock lock;
    ASSERT_TRUE(lock.take(null_logger));
    const unique_handle opened(OpenMutexW(READ_CONTROL, FALSE, run_lock_name));
    ASSERT_TRUE(opened);
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetSecurityInfo(opened.get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                              nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    const unique_local held(descriptor);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->AceCount, 1u);
    void* entry = nullptr;
    ASSERT_TRUE(GetAce(list, 0, &entry));
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(allowed->Mask, static_cast<ACCESS_MASK>(SYNCHRONIZE | MUTEX_MODIFY_STATE));
    BYTE everyone[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof everyone;
    ASSERT_TRUE(CreateWellKnownSid(WinWorldSid, nullptr, everyone, &size));
    EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&allowed->SidStart), everyone));
}

}  // namespace
