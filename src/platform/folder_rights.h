#pragma once
#include <string>

#include "log/api_error.h"

// Gives a folder the rights of a program folder that only administrators may change: SYSTEM and
// the Administrators group full control, the Users group read and execute, each inherited by every
// file and folder below it; nothing inherited from the folder's parent; owned by the
// Administrators group. Needs full rights. Reports "CreateWellKnownSid", "AddAccessAllowedAceEx"
// or "SetNamedSecurityInfo" with the path.
[[nodiscard]] bool protect_folder(const std::wstring& path, api_error_cb* cb = nullptr);
