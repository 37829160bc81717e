#include "platform/folder_rights.h"

#include <windows.h>

#include <aclapi.h>

#include "platform/long_path.h"

namespace {

struct allowed_entry {
    WELL_KNOWN_SID_TYPE who;
    DWORD access;
};

// Administrators come second: they are the owner too.
const allowed_entry program_folder_entries[] = {
    {WinLocalSystemSid, FILE_ALL_ACCESS},
    {WinBuiltinAdministratorsSid, FILE_ALL_ACCESS},
    {WinBuiltinUsersSid, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE},
};
constexpr DWORD entry_count = sizeof program_folder_entries / sizeof program_folder_entries[0];

}  // namespace

bool protect_folder(const std::wstring& path, api_error_cb* cb)
{
    // The list and its well-known SIDs fit a fixed room: no allocation to free on every way out.
    BYTE sids[entry_count][SECURITY_MAX_SID_SIZE];
    alignas(DWORD) BYTE room[sizeof(ACL) + entry_count * (sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE)];
    auto* list = reinterpret_cast<ACL*>(room);
    if (!InitializeAcl(list, sizeof room, ACL_REVISION)) {
        VX_REPORT(cb, "InitializeAcl", GetLastError(), path);
        return false;
    }
    for (DWORD i = 0; i < entry_count; ++i) {
        DWORD size = SECURITY_MAX_SID_SIZE;
        const char* failed = !CreateWellKnownSid(program_folder_entries[i].who, nullptr, sids[i], &size)
                                 ? "CreateWellKnownSid"
                             : !AddAccessAllowedAceEx(list, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                                                      program_folder_entries[i].access, sids[i])
                                 ? "AddAccessAllowedAceEx"
                                 : nullptr;
        if (failed) {
            VX_REPORT(cb, failed, GetLastError(), path);
            return false;
        }
    }
    // A folder outside the system's program folders inherits rights under which any user may add
    // files, a DLL beside the application among them; a protected list inherits nothing.
    std::wstring name = long_form(path);
    const DWORD error = SetNamedSecurityInfoW(
        &name[0], SE_FILE_OBJECT,
        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, sids[1],
        nullptr, list, nullptr);
    if (error != ERROR_SUCCESS) {
        VX_REPORT(cb, "SetNamedSecurityInfo", error, path);
        return false;
    }
    return true;
}
