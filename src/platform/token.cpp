/*
 * Answers questions about the current process token: group membership, with a second look through
 * the linked token of a split token; the elevation type in the program's own numbering; enabling
 * one privilege by its LUID low part; and a primary token copied from the shell's process. Each
 * call opens the token it needs and closes it through unique_handle. Membership failures are not
 * reported, while the other calls report through cb.
 */
#include "platform/token.h"

#include "platform/windows_class.h"

namespace {

constexpr DWORD well_known_admins = 26;  // WinBuiltinAdministratorsSid
constexpr DWORD no_such_logon_session = 1312;
constexpr DWORD privilege_not_held = 1314;

// The linked token of a filtered (limited) token is the full one, and the other way round.
// Before Windows Vista tokens are never split.
bool linked_token_membership(PSID sid, bool& member)
{
    unique_handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()))
        return false;
    TOKEN_LINKED_TOKEN linked = {};
    DWORD length = 0;
    // Errors 1312 and 1314 mean there is no linked token to check, which counts as success with
    // member left false as check_membership set it.
    if (!GetTokenInformation(token.get(), TokenLinkedToken, &linked, sizeof(linked), &length)) {
        const DWORD error = GetLastError();
        return error == no_such_logon_session || error == privilege_not_held;
    }
    // Taking the returned handle into unique_handle closes it on every path out.
    unique_handle linked_token(linked.LinkedToken);
    BOOL is_member = FALSE;
    if (!CheckTokenMembership(linked_token.get(), sid, &is_member))
        return false;
    member = is_member != FALSE;
    return true;
}

}  // namespace

bool check_membership(unsigned sid_type, bool& member)
{
    member = false;
    BYTE sid[SECURITY_MAX_SID_SIZE] = {};
    DWORD size = sizeof(sid);
    if (!CreateWellKnownSid(static_cast<WELL_KNOWN_SID_TYPE>(sid_type), nullptr, sid, &size))
        return false;
    BOOL is_member = FALSE;
    // A null token checks the calling thread's impersonation token if it has one, otherwise the
    // process token.
    if (!CheckTokenMembership(nullptr, sid, &is_member))
        return false;
    member = is_member != FALSE;
    // A direct member needs no second look, and before Vista no token has a linked token to
    // consult.
    if (member || windows_class() < windows_vista)
        return true;
    return linked_token_membership(sid, member);
}

bool is_admin()
{
    bool member = false;
    // False both when the check fails and when the token is not a member.
    return check_membership(well_known_admins, member) && member;
}

bool get_elevation(uint32_t& type, api_error_cb* cb)
{
    type = 0;
    unique_handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) {
        VX_REPORT(cb, "OpenProcessToken", GetLastError());
        return false;
    }
    TOKEN_ELEVATION_TYPE value = {};
    DWORD length = 0;
    if (!GetTokenInformation(token.get(), TokenElevationType, &value, sizeof(value), &length)) {
        VX_REPORT(cb, "GetTokenInformation", GetLastError(), static_cast<unsigned long>(TokenElevationType));
        return false;
    }
    // The system's full (2) and limited (3) become 3 and 2 here; any other value keeps 0.
    switch (value) {
    case TokenElevationTypeDefault:
        type = 1;
        break;
    case TokenElevationTypeFull:
        type = 3;
        break;
    case TokenElevationTypeLimited:
        type = 2;
        break;
    default:
        break;
    }
    return true;
}

bool enable_privilege(unsigned long privilege, api_error_cb* cb)
{
    unique_handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, token.put())) {
        VX_REPORT(cb, "OpenProcessToken", GetLastError());
        return false;
    }
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    // Only LowPart is set: the privilege numbers fit in it, and HighPart stays zero from the
    // initializer.
    privileges.Privileges[0].Luid.LowPart = privilege;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // AdjustTokenPrivileges succeeds with error 1300 (ERROR_NOT_ALL_ASSIGNED) when the token
    // does not hold the privilege at all: only a zero last error means it is enabled.
    SetLastError(ERROR_SUCCESS);
    const BOOL adjusted = AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
    const DWORD error = GetLastError();
    if (!adjusted || error != ERROR_SUCCESS) {
        VX_REPORT(cb, "AdjustTokenPrivileges", error, privilege);
        return false;
    }
    return true;
}

bool get_shell_token(unique_handle& token, api_error_cb* cb)
{
    token.reset();
    // Only needed by some systems for the start that follows; its failure is reported but the
    // token may still be usable.
    static_cast<void>(enable_quota_privilege(cb));

    HWND shell = GetShellWindow();
    if (!shell) {
        VX_REPORT(cb, "GetShellWindow", GetLastError());
        return false;
    }
    DWORD process_id = 0;
    GetWindowThreadProcessId(shell, &process_id);
    // Query access is what OpenProcessToken needs to open the shell's token for duplication below.
    unique_handle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, process_id));
    if (!process) {
        VX_REPORT(cb, "OpenProcess", GetLastError(), static_cast<unsigned long>(process_id));
        return false;
    }
    unique_handle shell_token;
    if (!OpenProcessToken(process.get(), TOKEN_DUPLICATE, shell_token.put())) {
        VX_REPORT(cb, "OpenProcessToken", GetLastError());
        return false;
    }
    // MAXIMUM_ALLOWED asks for whatever the shell token's security grants; TokenPrimary makes the
    // copy usable for starting a process.
    if (!DuplicateTokenEx(shell_token.get(), MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary,
                          token.put())) {
        VX_REPORT(cb, "DuplicateTokenEx", GetLastError());
        return false;
    }
    return true;
}
