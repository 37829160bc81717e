#pragma once
#include <cstdint>

#include "log/api_error.h"
#include "platform/handles.h"

// Whether the current thread's (or process's) token belongs to the group of the given well-known
// SID type (WELL_KNOWN_SID_TYPE). On Windows Vista and later a member running with a filtered
// token counts through its linked token; a token without one (error 1312 or 1314) is simply not
// a member. False when the answer could not be found.
[[nodiscard]] bool check_membership(unsigned sid_type, bool& member);
// Built-in Administrators (type 26), directly or through the linked token; false when unknown.
bool is_admin();

// The elevation type in the program's own numbering: 0 unknown, 1 default (the token is not
// split), 2 limited, 3 full. The system's TokenElevationType 2 (full) and 3 (limited) swap places.
[[nodiscard]] bool get_elevation(uint32_t& type, api_error_cb* cb = nullptr);
// Enables a privilege that the process token holds, by the system's number for it: the numbers
// (SE_*_PRIVILEGE in the driver kit's wdm.h) are the same on every Windows since NT, so no name
// needs looking up. A token that does not hold it fails with "AdjustTokenPrivileges" 1300.
[[nodiscard]] bool enable_privilege(unsigned long privilege, api_error_cb* cb = nullptr);
// Starting a process with another token needs it.
constexpr unsigned long increase_quota_privilege = 5;
// Setting an owner other than the caller and its groups needs it.
constexpr unsigned long restore_privilege = 18;
[[nodiscard]] inline bool enable_quota_privilege(api_error_cb* cb = nullptr)
{
    return enable_privilege(increase_quota_privilege, cb);
}
// A primary token duplicated from the process that owns the desktop shell window: the logged-on
// user's ordinary rights, even when this process is elevated.
[[nodiscard]] bool get_shell_token(unique_handle& token, api_error_cb* cb = nullptr);
