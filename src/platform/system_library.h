#pragma once
#include <windows.h>

#include <string>

// The system directory with a trailing backslash; false when it cannot be read.
[[nodiscard]] bool get_system_folder(std::wstring& folder);

// Loads a system DLL by its full path in the system directory. A setup program runs from a
// downloads folder, where a planted version.dll or crypt32.dll would otherwise be found first;
// only the system's known DLLs are safe to load by bare name. Null on failure (also when the
// system directory cannot be read: there is no safe place to fall back to). Libraries stay
// loaded for the life of the process.
HMODULE load_system_library(const wchar_t* name);

// How many times load_system_library has asked the loader for a library, so that code which
// promises to load once can be checked.
unsigned long system_library_loads();
