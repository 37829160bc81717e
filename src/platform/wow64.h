#pragma once
#include "log/api_error.h"

// Whether this 32-bit process runs on 64-bit Windows. Windows XP before SP2 lacks the query:
// "$GetProcAddress" "IsWow64Process". False also when the query fails.
bool is_wow64(api_error_cb* cb = nullptr);

// Switches the WOW64 file-system redirection of the calling thread off, so that the system
// folder is the real one; saved receives what revert_fs_redirection needs. Both report the
// missing pair as "$GetProcAddress" "Wow64FsRedirectionApi".
[[nodiscard]] bool disable_fs_redirection(void*& saved, api_error_cb* cb = nullptr);
[[nodiscard]] bool revert_fs_redirection(void* saved, api_error_cb* cb = nullptr);
