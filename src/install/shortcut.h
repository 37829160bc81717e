#pragma once
#include <string>

#include "log/api_error.h"

// Writes a shell link at link_path to target, with the description and arguments; a link already
// there is replaced (a read-only one too). COM must be initialised on the calling thread.
// Reports "CoCreateInstance.IShellLink", "IShellLink::QueryInterface.IPersistFile" or
// "IPersistFile::Save" with the HRESULT.
[[nodiscard]] bool create_shortcut(const std::wstring& link_path, const std::wstring& target,
                                   const std::wstring& description, const std::wstring& arguments,
                                   api_error_cb* cb = nullptr);
