#pragma once
#include <windows.h>

#include <string>

#include "support/scratch_folder.h"
#include "support/wait_until.h"

// Starts programs the way a person or a deployment script would, for tests of whole runs.
struct run_result {
    bool started = false;
    bool finished = false;  // ended within the time limit
    DWORD exit_code = 0;
};

// The folder of the running test program, with a trailing backslash: the built programs lie beside it.
std::wstring bin_folder();

// Starts "<program> <arguments>" (the program quoted) with the given creation flags.
bool start_program(const std::wstring& program, const std::wstring& arguments, DWORD flags,
                   PROCESS_INFORMATION& process);

// Runs "<program> <arguments>" and waits for it; a program still running at the limit is ended.
run_result run_program(const std::wstring& program, const std::wstring& arguments, DWORD limit_ms = generous_cap_ms);
// The same for a whole command line, as written, with the given creation flags.
run_result run_command(const std::wstring& command_line, DWORD flags = 0, DWORD limit_ms = generous_cap_ms);
// Waits for a started process and reads its exit code; one still running at the limit is ended.
run_result wait_for(HANDLE process, DWORD limit_ms = generous_cap_ms);

// Runs a console program of the system, as a whole command line, and answers what it printed on
// its standard output and error; empty when it could not be started. exit_code, when given, gets
// its exit code, or ~0 when it did not start or end within the limit.
std::string output_of(const std::wstring& command_line, DWORD limit_ms = generous_cap_ms, DWORD* exit_code = nullptr);
