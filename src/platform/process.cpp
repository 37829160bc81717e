/*
 * Starts processes under the desktop shell's token. start_with_shell_token looks up
 * CreateProcessWithTokenW at run time, gets the shell token and passes it, a writable copy of the
 * command line and the caller's startup info to that call. launch_unelevated builds the command
 * line itself and lets the handles go. resolve_entry_points runs before system_entry_points is
 * read.
 */
#include "platform/process.h"

#include <vector>

#include "platform/entry_points.h"
#include "platform/quote_arg.h"
#include "platform/token.h"

bool start_with_shell_token(const std::wstring& command_line, STARTUPINFOW& startup, process_handles& started,
                            api_error_cb* cb)
{
    // Cleared first, so every failure return leaves started empty.
    started = process_handles{};
    resolve_entry_points();
    const auto create = system_entry_points().CreateProcessWithTokenW;
    if (!create) {
        VX_REPORT(cb, "$GetProcAddress", check_failed, "CreateProcessWithTokenW");
        return false;
    }
    unique_handle token;
    if (!get_shell_token(token, cb))
        return false;
    // The call may write into the command line, so it gets a private copy.
    std::vector<wchar_t> writable(command_line.begin(), command_line.end());
    // The call needs a zero-terminated buffer it may write into.
    writable.push_back(L'\0');
    PROCESS_INFORMATION process = {};
    // No application name, so the program is the first token of the command line; logon and
    // creation flags are 0, and the environment and directory are this process's.
    if (!create(token.get(), 0, nullptr, writable.data(), 0, nullptr, nullptr, &startup, &process)) {
        VX_REPORT(cb, "CreateProcessWithTokenW", GetLastError(), L"", command_line.c_str());
        return false;
    }
    // started now owns both handles.
    started.process.reset(process.hProcess);
    started.thread.reset(process.hThread);
    started.process_id = process.dwProcessId;
    started.thread_id = process.dwThreadId;
    return true;
}

bool launch_unelevated(const std::wstring& program, const std::wstring& arguments, api_error_cb* cb)
{
    // Only the program is quoted; the arguments go as written. Example: "C:\a b\x.exe" and "/s"
    // give "\"C:\a b\x.exe\" /s".
    const std::wstring command_line = quote_arg(program) + L" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    // The handles are not needed: they close when started goes.
    process_handles started;
    return start_with_shell_token(command_line, startup, started, cb);
}
