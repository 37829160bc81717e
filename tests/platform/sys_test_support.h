#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "log/api_error.h"
#include "support/error_collector.h"
#include "support/process_runner.h"

// The system folder the way a 32-bit process sees it, with a trailing backslash.
std::wstring sys_system_folder();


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
