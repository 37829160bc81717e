#pragma once
// Waiting for running instances to release the application's executable.
#include <windows.h>

#include <string>

#include "log/api_error.h"

// Opens the file for writing without sharing, up to attempts times, pause_ms apart, for as long as
// it is in use (a sharing violation). True when the wait ended for another reason: the file could
// be opened, or it cannot be opened for any other reason (a missing file among them), which the
// writing after the wait will meet again. False when every attempt met a sharing violation.
bool wait_until_released(const std::wstring& path, unsigned attempts, DWORD pause_ms, api_error_cb* cb);
