// The one start through the shell, "runas" included, in a file of its own: the whole-run tests
// link a build of the setup and of the uninstaller in which another definition takes its place
// (tests/support/brokered_shell_execute.cpp), because Wine's "runas" never elevates.
#include "platform/process.h"

#include <shellapi.h>

#include "platform/entry_points.h"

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
