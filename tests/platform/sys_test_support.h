#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "log/api_error.h"
#include "support/error_collector.h"

// The folder of the running test program, with a trailing backslash; the fixtures lie beside it.
std::wstring sys_bin_folder();
// The system folder the way a 32-bit process sees it, with a trailing backslash.
std::wstring sys_system_folder();

struct sys_run_result {
    bool finished = false;
    DWORD exit_code = 0;
};
// Runs a command line, waits up to a minute, and ends the process if it is still running then.
sys_run_result sys_run(const std::wstring& command_line, DWORD creation_flags = 0);
// Waits up to a minute for a process handle and reads its exit code.
sys_run_result sys_wait(HANDLE process);

// A registry key for one test, deleted (with its values) at the end. Keys stay flat: one level
// below an existing parent.
class sys_scratch_key {
public:
    sys_scratch_key(HKEY root, const wchar_t* path, REGSAM view = 0);
    ~sys_scratch_key();
    sys_scratch_key(const sys_scratch_key&) = delete;
    sys_scratch_key& operator=(const sys_scratch_key&) = delete;
    const std::wstring& path() const { return path_; }

private:
    void remove();
    HKEY root_;
    std::wstring path_;
    REGSAM view_;
};
