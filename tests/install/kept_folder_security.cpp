/*
 * Answers reads of a folder's owner and list from the last descriptor this process wrote for that
 * path, and from the system for any other path. Each write first goes to SetNamedSecurityInfoW; on
 * success the owner and list it set are built into a self-relative descriptor, kept per path in a
 * process-wide list, and recorded with their SDDL text in folder_security_writes.
 * forget_folder_security clears both lists.
 */
#include "kept_folder_security.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstring>

#include "platform/folder_rights.h"

namespace {

struct kept_rights {
    std::wstring path;
    // Self-relative form holds no pointers, so the bytes can be copied out whole.
    std::string descriptor;  // self-relative
};

std::vector<kept_rights>& kept()
{
    static std::vector<kept_rights> all;
    return all;
}

kept_rights* kept_for(const wchar_t* path)
{
    for (kept_rights& rights : kept()) {
        // Paths compare case-insensitively, so two spellings of one folder share an entry.
        if (_wcsicmp(rights.path.c_str(), path) == 0)
            return &rights;
    }
    return nullptr;
}

}  // namespace

std::vector<folder_security_write>& folder_security_writes()
{
    static std::vector<folder_security_write> all;
    return all;
}

void forget_folder_security()
{
    kept().clear();
    folder_security_writes().clear();
}

std::wstring sddl_of(const void* descriptor)
{
    wchar_t* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(const_cast<void*>(descriptor), SDDL_REVISION_1,
                                                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                                              &text, nullptr))
        return L"<none>";
    const std::wstring result = text;
    LocalFree(text);
    return result;
}

unsigned long read_folder_security(const wchar_t* path, void** descriptor)
{
    const kept_rights* rights = kept_for(path);
    if (!rights)
        return GetNamedSecurityInfoW(path, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                     nullptr, nullptr, nullptr, nullptr, descriptor);
    *descriptor = LocalAlloc(LMEM_FIXED, rights->descriptor.size());
    std::memcpy(*descriptor, rights->descriptor.data(), rights->descriptor.size());
    return ERROR_SUCCESS;
}

unsigned long write_folder_security(wchar_t* path, unsigned long what, void* owner, void* list)
{
    const DWORD error = SetNamedSecurityInfoW(path, SE_FILE_OBJECT, what, owner, nullptr, static_cast<ACL*>(list), nullptr);
    if (error != ERROR_SUCCESS)
        return error;
    // Without a new owner the folder keeps the one it has.
    unique_local before;
    // The owner then comes from the current rights, the kept copy if any; it points into before,
    // which lives until the function returns.
    if (!(what & OWNER_SECURITY_INFORMATION)) {
        const DWORD read = read_folder_security(path, before.put());
        if (read != ERROR_SUCCESS)
            return read;
        BOOL defaulted = FALSE;
        GetSecurityDescriptorOwner(before.get(), &owner, &defaulted);
    }
    SECURITY_DESCRIPTOR written;
    InitializeSecurityDescriptor(&written, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorOwner(&written, owner, FALSE);
    SetSecurityDescriptorDacl(&written, TRUE, static_cast<ACL*>(list), FALSE);
    // The list is marked protected only when the write asked for a protected list.
    SetSecurityDescriptorControl(&written, SE_DACL_PROTECTED,
                                 what & PROTECTED_DACL_SECURITY_INFORMATION ? SE_DACL_PROTECTED : 0);
    DWORD size = 0;
    // This first call only reports the size needed.
    MakeSelfRelativeSD(&written, nullptr, &size);
    std::string bytes(size, '\0');
    if (!MakeSelfRelativeSD(&written, &bytes[0], &size))
        return GetLastError();
    kept_rights* rights = kept_for(path);
    if (!rights) {
        kept().push_back({path, {}});
        rights = &kept().back();
    }
    // A later write to the same path replaces the kept descriptor.
    rights->descriptor = bytes;
    // listed is false when no list was given.
    folder_security_writes().push_back({path, what, list != nullptr, sddl_of(bytes.data())});
    return ERROR_SUCCESS;
}
