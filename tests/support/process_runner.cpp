/*
 * Starts child processes for whole-run tests and waits on them with a time limit. run_program
 * quotes the program and hands the line to run_command, which creates the process, drops its
 * thread handle and lets wait_for collect the exit code or end the process at the limit.
 * start_program only creates the process, leaving both handles in `process` for the caller to wait
 * on and close. output_of runs a command with one inheritable pipe as its standard output and
 * error, and gathers everything written there.
 */
#include "support/process_runner.h"

#include <vector>

std::wstring bin_folder()
{
    std::vector<wchar_t> buffer(32768);
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    std::wstring path(buffer.data(), n);
    // Keeps everything up to and including the last backslash, so "C:\bin\tests.exe" gives
    // "C:\bin\"; with no backslash, find_last_of answers npos, npos + 1 wraps to 0, and the folder
    // is empty.
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

bool start_program(const std::wstring& program, const std::wstring& arguments, DWORD flags,
                   PROCESS_INFORMATION& process)
{
    // CreateProcessW may write into its command buffer, so the line is built in a local string and
    // passed as &command[0].
    std::wstring command = L"\"" + program + L"\"";
    if (!arguments.empty())
        command += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    process = PROCESS_INFORMATION{};
    return CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                          &process) != FALSE;
}

run_result wait_for(HANDLE process, DWORD limit_ms)
{
    run_result result;
    result.started = true;
    if (WaitForSingleObject(process, limit_ms) == WAIT_OBJECT_0) {
        result.finished = GetExitCodeProcess(process, &result.exit_code) != FALSE;
    } else {
        // A timed-out process is ended with exit code 99 and given up to 5 s to go;
        // result.finished stays false and exit_code stays 0.
        TerminateProcess(process, 99);
        WaitForSingleObject(process, 5000);
    }
    return result;
}

run_result run_command(const std::wstring& command_line, DWORD flags, DWORD limit_ms)
{
    std::wstring command = command_line;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &process))
        return run_result{};
    // Only the process handle is needed for the wait, so the thread handle is closed at once.
    CloseHandle(process.hThread);
    const run_result result = wait_for(process.hProcess, limit_ms);
    CloseHandle(process.hProcess);
    return result;
}

run_result run_program(const std::wstring& program, const std::wstring& arguments, DWORD limit_ms)
{
    return run_command(L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments), 0, limit_ms);
}

std::string output_of(const std::wstring& command_line, DWORD limit_ms, DWORD* exit_code)
{
    if (exit_code)
        *exit_code = ~DWORD{0};
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0))
        return "";
    // Only the write end passes to the child; the read end stays with this process.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    PROCESS_INFORMATION process{};
    std::wstring command = command_line;
    std::string out;
    if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                       &process)) {
        // The parent's copy of the write end is closed so that, once the child ends as its last
        // holder, ReadFile fails or reads 0 and the loop stops; reading everything before waiting
        // also keeps a child that fills the pipe from blocking.
        CloseHandle(write_end);
        write_end = nullptr;
        char buffer[4096];
        DWORD done = 0;
        while (ReadFile(read_end, buffer, sizeof buffer, &done, nullptr) && done > 0)
            out.append(buffer, done);
        // The limit counts only from the end of the output; on a timeout exit_code keeps ~0.
        if (WaitForSingleObject(process.hProcess, limit_ms) == WAIT_OBJECT_0 && exit_code)
            GetExitCodeProcess(process.hProcess, exit_code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    if (write_end)
        CloseHandle(write_end);
    CloseHandle(read_end);
    return out;
}
