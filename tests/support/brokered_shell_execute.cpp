// shell_execute for the test builds of the setup and the uninstaller (valmox2-setup-brokered.exe,
// uninstall-brokered.exe), linked in place of src/platform/shell_execute.cpp. Wine's "runas"
// never elevates, so an elevated start asks the elevation broker instead, a process the test
// started with the full token: it starts the same command line with that token and hands the new
// process's handle back, so that the caller waits for the real elevated copy and reads its exit
// code exactly as after ShellExecuteExW. A start without elevation is the shell's, as shipped.
#include "platform/process.h"

#include <shellapi.h>

#include <string>
#include <vector>

#include "support/elevation_broker_protocol.h"

namespace {

bool start_through_shell(const std::wstring& program, const std::wstring& parameters, unique_handle* process,
                         api_error_cb* cb)
{
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_FLAG_NO_UI | (process ? SEE_MASK_NOCLOSEPROCESS : 0);
    info.lpFile = program.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        VX_REPORT(cb, "ShellExecuteEx[-]", GetLastError(), program, parameters);
        return false;
    }
    if (process)
        process->reset(info.hProcess);
    return true;
}

// The broker's answer, or the error that kept the request from it.
DWORD ask_broker(const std::wstring& program, const std::wstring& parameters, broker_reply& reply)
{
    wchar_t pipe[256] = {};
    if (!GetEnvironmentVariableW(elevation_broker_variable, pipe, 256))
        return ERROR_ENVVAR_NOT_FOUND;
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    const std::wstring text = program + L'\0' + parameters + L'\0' + folder + L'\0';
    std::vector<BYTE> request(sizeof(DWORD) + text.size() * sizeof(wchar_t));
    const DWORD self = GetCurrentProcessId();
    memcpy(request.data(), &self, sizeof self);
    memcpy(request.data() + sizeof self, text.data(), text.size() * sizeof(wchar_t));
    DWORD read = 0;
    if (!CallNamedPipeW(pipe, request.data(), static_cast<DWORD>(request.size()), &reply, sizeof reply, &read, 30000))
        return GetLastError();
    return read == sizeof reply ? reply.error : ERROR_BAD_FORMAT;
}

}  // namespace

bool shell_execute(const std::wstring& program, const std::wstring& parameters, bool elevate,
                   unique_handle* process, api_error_cb* cb)
{
    if (!elevate)
        return start_through_shell(program, parameters, process, cb);
    broker_reply reply{};
    if (const DWORD error = ask_broker(program, parameters, reply)) {
        VX_REPORT(cb, "ShellExecuteEx[runas]", error, program, parameters);
        return false;
    }
    unique_handle started(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(reply.process)));
    if (process)
        *process = std::move(started);
    return true;
}
