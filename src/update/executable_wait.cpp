/*
 * Polls an executable with exclusive write opens until no other process holds it or the attempts
 * run out.
 */
#include "update/executable_wait.h"

#include "platform/handles.h"
#include "platform/long_path.h"

bool wait_until_released(const std::wstring& path, unsigned attempts, DWORD pause_ms, api_error_cb* cb)
{
    for (unsigned attempt = 0; attempt < attempts; ++attempt) {
        unique_hfile file(lp_CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file)
            return true;
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION) {
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
                VX_REPORT(cb, "CreateFile", error, path);
            return true;
        }
        // There is no pause after the last attempt: 3 attempts sleep twice before the failure is
        // reported.
        if (attempt + 1 < attempts)
            Sleep(pause_ms);
    }
    VX_REPORT(cb, "$WaitForExe", check_failed, path);
    return false;
}
