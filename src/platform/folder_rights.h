#pragma once
#include <string>

#include "log/api_error.h"
#include "platform/handles.h"

// A folder's rights are its owner, its access list, and whether the list is protected from what
// the folder's parent passes down: a self-relative security descriptor, as the system hands one
// out.

// The rights of a program folder that only administrators may change: SYSTEM and the
// Administrators group full control, the Users group read and execute, in that order, each
// inherited by every file and folder below; a protected list (nothing inherited from the
// parent); owned by the Administrators group. The descriptor holds its parts in rooms of their
// largest size.
struct program_folder_rights {
    static constexpr DWORD owner_at = sizeof(SECURITY_DESCRIPTOR_RELATIVE);
    static constexpr DWORD list_at = owner_at + SECURITY_MAX_SID_SIZE;
    static constexpr DWORD list_size = sizeof(ACL) + 3 * (sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE);
    alignas(DWORD) BYTE descriptor[list_at + list_size];
};
// Reports "InitializeAcl", "CreateWellKnownSid" or "AddAccessAllowedAceEx".
[[nodiscard]] bool build_program_folder_rights(program_folder_rights& rights, api_error_cb* cb = nullptr);
// The folder's rights as they are. Reports "GetNamedSecurityInfo" with the path.
[[nodiscard]] bool read_folder_rights(const std::wstring& path, unique_local& descriptor, api_error_cb* cb = nullptr);
// Gives the folder the rights. A list that is not protected takes the parent's inheritable
// entries back in place of the inherited ones it holds; files and folders below that inherit get
// the new entries. Needs full rights, and an owner other than the caller or its groups needs
// SeRestorePrivilege enabled. Reports "SetNamedSecurityInfo" with the path.
[[nodiscard]] bool apply_folder_rights(const std::wstring& path, const void* descriptor, api_error_cb* cb = nullptr);
// The rights of a program folder applied to the folder.
[[nodiscard]] bool protect_folder(const std::wstring& path, api_error_cb* cb = nullptr);

// The two calls into the system, with its arguments and error codes: a file of their own
// (folder_security.cpp), so that a test build can stand in for a file system that keeps no
// rights. The descriptor read is freed with LocalFree.
unsigned long read_folder_security(const wchar_t* path, void** descriptor);
unsigned long write_folder_security(wchar_t* path, unsigned long what, void* owner, void* list);
