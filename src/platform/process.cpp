#include "platform/process.h"

#include <shellapi.h>

#include <vector>

#include "platform/entry_points.h"
#include "platform/quote_arg.h"
#include "platform/token.h"

namespace {

constexpr int thread_hide_from_debugger = 17;  // THREADINFOCLASS ThreadHideFromDebugger

// Keeps a debugger attached to the setup from following the thread that hands the work over to
// another process (the elevated copy). The call cannot be undone for the thread; where the system
// lacks it nothing is done.
void hide_thread_from_debugger()
{
    resolve_entry_points();
    if (const auto set_information = system_entry_points().NtSetInformationThread)
        static_cast<void>(set_information(GetCurrentThread(), thread_hide_from_debugger, nullptr, 0));
}

}  // namespace

bool start_with_shell_token(const std::wstring& command_line, STARTUPINFOW& startup, process_handles& started,
                            api_error_cb* cb)
{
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
    writable.push_back(L'\0');
    PROCESS_INFORMATION process = {};
    if (!create(token.get(), 0, nullptr, writable.data(), 0, nullptr, nullptr, &startup, &process)) {
        VX_REPORT(cb, "CreateProcessWithTokenW", GetLastError(), L"", command_line.c_str());
        return false;
    }
    started.process.reset(process.hProcess);
    started.thread.reset(process.hThread);
    started.process_id = process.dwProcessId;
    started.thread_id = process.dwThreadId;
    return true;
}

bool launch_unelevated(const std::wstring& program, const std::wstring& arguments, api_error_cb* cb)
{
    const std::wstring command_line = quote_arg(program) + L" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    // The handles are not needed: they close when started goes.
    process_handles started;
    return start_with_shell_token(command_line, startup, started, cb);
}

bool shell_execute(const std::wstring& program, const std::wstring& parameters, bool elevate,
                   unique_handle* process, api_error_cb* cb)
{
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_FLAG_NO_UI | (process ? SEE_MASK_NOCLOSEPROCESS : 0);
    info.lpVerb = elevate ? L"runas" : nullptr;
    info.lpFile = program.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    hide_thread_from_debugger();
    if (!ShellExecuteExW(&info)) {
        VX_REPORT(cb, elevate ? "ShellExecuteEx[runas]" : "ShellExecuteEx[-]", GetLastError(), program, parameters);
        return false;
    }
    if (process)
        process->reset(info.hProcess);
    return true;
}
