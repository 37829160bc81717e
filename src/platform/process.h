#pragma once
#include <windows.h>

#include <string>

#include "log/api_error.h"
#include "platform/handles.h"

// A started process: its process and thread handles, each closed by its owner, and their ids.
struct process_handles {
    unique_handle process;
    unique_handle thread;
    DWORD process_id = 0;
    DWORD thread_id = 0;
};

// Starts a command line with the desktop shell's token (the logged-on user's ordinary rights),
// so that an elevated setup does not hand its elevation on. Windows before Vista lack
// CreateProcessWithTokenW: "$GetProcAddress" "CreateProcessWithTokenW". On success started holds
// the new process's handles; on failure it is empty.
[[nodiscard]] bool start_with_shell_token(const std::wstring& command_line, STARTUPINFOW& startup,
                                          process_handles& started, api_error_cb* cb = nullptr);
// The program (quoted when needed), a blank and the arguments, started with the shell's token;
// the new process's handles are closed at once.
[[nodiscard]] bool launch_unelevated(const std::wstring& program, const std::wstring& arguments,
                                     api_error_cb* cb = nullptr);
// Starts the program through the shell, with the elevation prompt ("runas") when elevate is set.
// process, when given, receives the new process's handle (it may stay empty when the shell handed
// the start to a running process). Failures are reported as "ShellExecuteEx[runas]" or
// "ShellExecuteEx[-]" with the last error: 1223 when the user declined the prompt. It lives in
// shell_execute.cpp alone, so that a test build can link another start in its place.
[[nodiscard]] bool shell_execute(const std::wstring& program, const std::wstring& parameters, bool elevate,
                                 unique_handle* process, api_error_cb* cb = nullptr);
