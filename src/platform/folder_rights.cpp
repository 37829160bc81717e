/*
 * Builds the administrators-only program folder descriptor in a fixed buffer, reads a folder's
 * current descriptor, and writes a descriptor back through the two calls of folder_security.cpp.
 * The buffer holds the header first, then the owner SID room at owner_at, then the access list at
 * list_at. Every part is found by its offset from the start, as a self-relative descriptor
 * requires. protect_folder builds the descriptor and then applies it.
 */
#include "platform/folder_rights.h"

#include <windows.h>

#include "platform/long_path.h"

namespace {

struct allowed_entry {
    WELL_KNOWN_SID_TYPE who;
    DWORD access;
};

const allowed_entry program_folder_entries[] = {
    {WinLocalSystemSid, FILE_ALL_ACCESS},
    {WinBuiltinAdministratorsSid, FILE_ALL_ACCESS},
    {WinBuiltinUsersSid, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE},
};
constexpr DWORD entry_count = sizeof program_folder_entries / sizeof program_folder_entries[0];
// The Administrators' entry: they are the owner too.
constexpr DWORD owner_entry = 1;

}  // namespace

bool build_program_folder_rights(program_folder_rights& rights, api_error_cb* cb)
{
    using room = program_folder_rights;
    // list_size has room for exactly three entries with the largest SID, so a fourth table line
    // needs a larger room.
    static_assert(entry_count == 3, "the room holds three entries");
    BYTE* base = rights.descriptor;
    auto* head = reinterpret_cast<SECURITY_DESCRIPTOR_RELATIVE*>(base);
    *head = {};
    head->Revision = SECURITY_DESCRIPTOR_REVISION;
    // A folder outside the system's program folders inherits rights under which any user may add
    // files, a DLL beside the application among them; a protected list inherits nothing.
    head->Control = SE_SELF_RELATIVE | SE_DACL_PRESENT | SE_DACL_PROTECTED;
    // Offsets, not pointers: owner_at is 20, and with SECURITY_MAX_SID_SIZE at 68 the list begins
    // at byte 88. Group and Sacl stay 0 from the zeroing, which means none.
    head->Owner = room::owner_at;
    head->Dacl = room::list_at;
    auto* list = reinterpret_cast<ACL*>(base + room::list_at);
    if (!InitializeAcl(list, room::list_size, ACL_REVISION)) {
        VX_REPORT(cb, "InitializeAcl", GetLastError());
        return false;
    }
    BYTE other[SECURITY_MAX_SID_SIZE];
    for (DWORD i = 0; i < entry_count; ++i) {
        // The Administrators SID is written straight into the owner room, so one copy serves as
        // both owner and entry. The other SIDs reuse a scratch buffer, because
        // AddAccessAllowedAceEx copies each SID into the list.
        BYTE* sid = i == owner_entry ? base + room::owner_at : other;
        DWORD size = SECURITY_MAX_SID_SIZE;
        // Names the first call that failed, so GetLastError below still belongs to that call.
        const char* failed = !CreateWellKnownSid(program_folder_entries[i].who, nullptr, sid, &size)
                                 ? "CreateWellKnownSid"
                             : !AddAccessAllowedAceEx(list, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                                                      program_folder_entries[i].access, sid)
                                 ? "AddAccessAllowedAceEx"
                                 : nullptr;
        if (failed) {
            VX_REPORT(cb, failed, GetLastError());
            return false;
        }
    }
    return true;
}

bool read_folder_rights(const std::wstring& path, unique_local& descriptor, api_error_cb* cb)
{
    // The error comes back as the call's result, not through GetLastError. On success, descriptor
    // holds the system's allocation.
    const DWORD error = read_folder_security(long_form(path).c_str(), descriptor.put());
    if (error != ERROR_SUCCESS) {
        VX_REPORT(cb, "GetNamedSecurityInfo", error, path);
        return false;
    }
    return true;
}

bool apply_folder_rights(const std::wstring& path, const void* descriptor, api_error_cb* cb)
{
    // Const is cast away only because write_folder_security takes plain pointers.
    auto* base = static_cast<BYTE*>(const_cast<void*>(descriptor));
    const auto* head = static_cast<const SECURITY_DESCRIPTOR_RELATIVE*>(descriptor);
    // No list at all is the system's empty (NULL) list, which lets everyone in: applied as it is.
    const bool listed = (head->Control & SE_DACL_PRESENT) && head->Dacl;
    std::wstring name = long_form(path);
    // The owner is written only when the descriptor names one, and the protected flag chooses
    // between a protected and an unprotected list write.
    const DWORD error = write_folder_security(
        &name[0],
        (head->Owner ? OWNER_SECURITY_INFORMATION : 0) | DACL_SECURITY_INFORMATION |
            (head->Control & SE_DACL_PROTECTED ? PROTECTED_DACL_SECURITY_INFORMATION
                                               : UNPROTECTED_DACL_SECURITY_INFORMATION),
        base + head->Owner, listed ? base + head->Dacl : nullptr);
    if (error != ERROR_SUCCESS) {
        VX_REPORT(cb, "SetNamedSecurityInfo", error, path);
        return false;
    }
    return true;
}

bool protect_folder(const std::wstring& path, api_error_cb* cb)
{
    program_folder_rights rights;
    return build_program_folder_rights(rights, cb) && apply_folder_rights(path, rights.descriptor, cb);
}
