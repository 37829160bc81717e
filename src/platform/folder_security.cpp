/*
 * Wraps the Windows named-security calls for file objects. Reading asks for the owner and DACL in
 * one descriptor, writing sets the parts that what selects, and both return the system's status
 * code unchanged.
 */
#include "platform/folder_rights.h"

#include <windows.h>

#include <aclapi.h>

unsigned long read_folder_security(const wchar_t* path, void** descriptor)
{
    return GetNamedSecurityInfoW(path, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                 nullptr, nullptr, nullptr, nullptr, descriptor);
}

unsigned long write_folder_security(wchar_t* path, unsigned long what, void* owner, void* list)
{
    return SetNamedSecurityInfoW(path, SE_FILE_OBJECT, what, owner, nullptr, static_cast<ACL*>(list), nullptr);
}
