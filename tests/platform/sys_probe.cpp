// sys_probe.exe <mode>: runs one platform operation in a process of its own and tells the result
// through its exit code, for tests whose subject is a whole process (its token, its console). It is
// a GUI program, as the setup is, so that it starts without a console of its own.
//   token          elevation * 10 + is_admin
//   quota-removed  as quota, after the privilege was removed from this process's token
//   quota          0 when the quota privilege was enabled, else the reported error code; then
//                  the shell token is asked for and must still get past the privilege (+ 100000
//                  when it stopped before looking for the shell window)
//   console        0 when the console came up as asked, else a bit per wrong property
//   console-twice  opens the console twice, which must abort the process (fatal exit code 3)
#include <windows.h>

#include <cwchar>
#include <vector>

#include "platform/console.h"
#include "platform/handles.h"
#include "platform/token.h"

namespace {

int probe_token()
{
    uint32_t elevation = 0;
    if (!get_elevation(elevation))
        return 999;
    return static_cast<int>(elevation) * 10 + (is_admin() ? 1 : 0);
}

class first_error final : public api_error_cb {
public:
    void on_error(const api_error& record) override { records.push_back(record); }
    std::vector<api_error> records;
};

int probe_quota()
{
    first_error quota;
    const int code = enable_quota_privilege(&quota) ? 0 : static_cast<int>(quota.records.at(0).code);
    first_error shell;
    unique_handle token;
    const bool got = get_shell_token(token, &shell);
    bool looked_for_shell = got;
    for (const api_error& record : shell.records)
        looked_for_shell = looked_for_shell || record.api != "AdjustTokenPrivileges";
    return code + (looked_for_shell ? 0 : 100000);
}

// Removing a privilege from a token (Vista and later) cannot be undone for the process.
bool remove_quota_privilege()
{
    unique_handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, token.put()))
        return false;
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_REMOVED;
    if (!LookupPrivilegeValueW(nullptr, SE_INCREASE_QUOTA_NAME, &privileges.Privileges[0].Luid))
        return false;
    return AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr) && GetLastError() == 0;
}

int probe_console()
{
    if (!open_console())
        return 64;
    size_console();
    int wrong = 0;
    if (GetConsoleOutputCP() != 65001)
        wrong |= 1;
    unique_hfile input(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
    DWORD mode = 0;
    if (!GetConsoleMode(input.get(), &mode) || !(mode & 0x40))
        wrong |= 2;
    unique_hfile output(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    if (!GetConsoleScreenBufferInfo(output.get(), &info) || info.dwSize.X != 120 || info.dwSize.Y != 40 ||
        info.srWindow.Right - info.srWindow.Left != 119 || info.srWindow.Bottom - info.srWindow.Top != 39)
        wrong |= 4;
    if (std::fputs("console line\n", stdout) < 0 || std::fputs("console line\n", stderr) < 0)
        wrong |= 8;
    return wrong;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 900;
    if (std::wcscmp(argv[1], L"token") == 0)
        return probe_token();
    if (std::wcscmp(argv[1], L"quota-removed") == 0)
        return remove_quota_privilege() ? probe_quota() : 997;
    if (std::wcscmp(argv[1], L"quota") == 0)
        return probe_quota();
    if (std::wcscmp(argv[1], L"console") == 0)
        return probe_console();
    if (std::wcscmp(argv[1], L"console-twice") == 0) {
        static_cast<void>(open_console());
        static_cast<void>(open_console());
        return 0;
    }
    return 901;
}
