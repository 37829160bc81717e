#pragma once
#include <windows.h>

#include <string>

#include "log/api_error.h"
#include "platform/handles.h"

// Starts a command line with the desktop shell's token (the logged-on user's ordinary rights),
// so that an elevated setup does not hand its elevation on. Windows before Vista lack
// CreateProcessWithTokenW: "$GetProcAddress" "CreateProcessWithTokenW". On success the caller
// owns the handles in process.
[[nodiscard]] bool start_with_shell_token(const std::wstring& command_line, STARTUPINFOW& startup,
                                          PROCESS_INFORMATION& process, api_error_cb* cb = nullptr);
// The program (quoted when needed), a blank and the arguments, started with the shell's token;
// the new process's handles are closed at once.
[[nodiscard]] bool launch_unelevated(const std::wstring& program, const std::wstring& arguments,
                                     api_error_cb* cb = nullptr);
// Starts the program through the shell, with the elevation prompt ("runas") when elevate is set.
// process, when given, receives the new process's handle (it may stay empty when the shell handed
// the start to a running process). Failures are reported as "ShellExecuteEx[runas]" or
// "ShellExecuteEx[-]" with the last error: 1223 when the user declined the prompt.
[[nodiscard]] bool shell_execute(const std::wstring& program, const std::wstring& parameters, bool elevate,
                                 unique_handle* process, api_error_cb* cb = nullptr);
