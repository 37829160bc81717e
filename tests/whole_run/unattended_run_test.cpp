// Unattended runs that nobody answers: a hidden run's failure message ends by itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/process_runner.h"
#include "support/test_packages.h"

namespace {

std::wstring temp_folder()
{
    wchar_t temp[MAX_PATH + 1] = {};
    return std::wstring(temp, GetTempPathW(MAX_PATH + 1, temp));
}

std::set<std::wstring> temporary_logs()
{
    std::set<std::wstring> names;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((temp_folder() + L"valmox2-setup-*.log").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do
        names.insert(data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A shown top-level window of the process, titled as the setup's message boxes are.
struct box_search {
    DWORD process_id;
    bool found;
};

BOOL CALLBACK visit_window(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<box_search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    if (owner != search->process_id || !IsWindowVisible(window) || std::wstring(title) != L"Valmox 2 Setup") return TRUE;
    search->found = true;
    return FALSE;
}

bool box_of_process_shown(DWORD process_id)
{
    box_search search{process_id, false};
    EnumWindows(visit_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Nobody answers the message of a hidden run: it gives its answer itself after a minute, and the
// run ends with its failure's code and keeps its log for whoever looks later.
TEST(unattended_run, a_hidden_runs_failure_message_ends_by_itself_with_the_runs_code)
{
    const struct {
        const wchar_t* variant;
        DWORD exit_code;
    } cases[] = {
        {L"no-license", 107u},    // genuine and signed, without "license.rtf"
        {L"changed-byte", 105u},  // fails validation
    };
    for (const auto& c : cases) {
        const std::set<std::wstring> logs_before = temporary_logs();
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(start_program(test_packages_folder() + c.variant + L".exe", L"-Q", 0, process)) << c.variant;
        CloseHandle(process.hThread);
        const DWORD started = GetTickCount();
        bool box_shown = false;
        while (!(box_shown = box_of_process_shown(process.dwProcessId)) && GetTickCount() - started < 30000 &&
               WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
        }
        const DWORD waited = GetTickCount() - started;
        const run_result r = wait_for(process.hProcess, waited < 90000 ? 90000 - waited : 0);
        CloseHandle(process.hProcess);
        std::vector<std::wstring> kept;
        for (const std::wstring& name : temporary_logs())
            if (!logs_before.count(name)) kept.push_back(name);
        std::string log;
        for (const std::wstring& name : kept) {
            log += read_file_bytes(temp_folder() + name);
            DeleteFileW((temp_folder() + name).c_str());
        }
        EXPECT_TRUE(box_shown) << c.variant;
        ASSERT_TRUE(r.finished) << c.variant << ": still waiting after 90 seconds";
        EXPECT_EQ(r.exit_code, c.exit_code) << c.variant;
        EXPECT_EQ(kept.size(), 1u) << c.variant;
        EXPECT_TRUE(contains(log, " 2 The log is kept in ")) << log;
    }
}

}  // namespace
