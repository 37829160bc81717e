#pragma once
#include <windows.h>

#include <string>

#include "log/api_error.h"

// The folder this 32-bit program loads system libraries from, with a trailing backslash: the
// 32-bit system folder. On 64-bit Windows that is the one GetSystemWow64DirectoryW names
// (SysWOW64), never the one GetSystemDirectoryW names: while a thread has the WOW64 file-system
// redirection switched off, "System32" is the real, 64-bit folder, whose crypt32.dll a 32-bit
// process cannot load. SysWOW64 is never redirected, so the path is right either way. Reports
// "GetSystemWow64Directory" or "GetSystemDirectory" (also for a folder longer than MAX_PATH).
[[nodiscard]] bool get_system_library_folder(std::wstring& folder, api_error_cb* cb = nullptr);

// Loads a system DLL by its full path in that folder. A setup program runs from a downloads
// folder, where a planted version.dll or crypt32.dll would otherwise be found first; only the
// system's known DLLs are safe to load by bare name. Null on failure, with the loader's error as
// the last error (also when the folder cannot be read: there is no safe place to fall back to).
// Libraries stay loaded for the life of the process. Code outside the entry-point resolver
// (entry_points.h), which loads each library once, has no reason to call this.
HMODULE load_system_library(const wchar_t* name);

// How many times load_system_library has asked the loader for a library, so that code which
// promises to load once can be checked.
unsigned long system_library_loads();
