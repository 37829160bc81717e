#pragma once
// The uninstall registration: the key the system's list of installed programs reads, and the
// configuration-file class the application opens.
#include <windows.h>

#include <string>

class setup_context2;

// The configuration-file class, under the same root as the registration.
constexpr wchar_t file_class_key[] = L"Software\\Classes\\.vlx";

// Writes the eight values of the uninstall key under root (HKEY_LOCAL_MACHINE for everyone,
// HKEY_CURRENT_USER for one user) for the context's install directory and application path, and
// registers the ".vlx" class the first time. display_name receives the installed release's name.
// A fresh installation stamps the key only when it creates it; a refresh (an update) always does.
// Failures go to the context's failure logger; values written before a failure stay.
[[nodiscard]] bool register_uninstall(setup_context2& ctx, HKEY root, std::wstring& display_name, bool refresh);

// The command line the system runs to uninstall: the uninstaller's path, quoted when it holds a
// blank, so that a planted "C:\Program.exe" is never started in its place.
std::wstring uninstall_command(const std::wstring& install_dir);
