#pragma once
// The log file of a run: the file named with --log, or, for an express or hidden run without one,
// a file in the temporary folder that is kept only when the run fails, so that an administrator
// finds out why a deployment failed on one machine of many.
#include <cstdio>
#include <string>

#include "log/api_error.h"
#include "log/logger.h"

// "valmox2-setup-20261213-091405.log" for that local time; attempt 2 and later add "-2" and so on
// before the extension, for runs started within the same second.
std::wstring temporary_log_name(const local_time& t, unsigned attempt);

// The path made absolute against the current folder, so that the elevated copy, which starts in
// another folder, opens the same file.
[[nodiscard]] bool absolute_log_path(const std::wstring& path, std::wstring& absolute, api_error_cb* cb = nullptr);

// Opens a log file for appending, emptied first unless append is set. Every write goes to the
// end of the file, so the elevated copy's lines land after this run's; other processes may read,
// append to and delete it while it is open. Text mode: lines end with CR LF.
[[nodiscard]] bool open_log_stream(const std::wstring& path, bool append, FILE*& stream, api_error_cb* cb = nullptr);

// Creates a new log file in the temporary folder, named by the time, and answers its path.
[[nodiscard]] bool open_temporary_log(std::wstring& path, FILE*& stream, api_error_cb* cb = nullptr);
