#pragma once
#include <windows.h>

// System entry points that Windows XP lacks, or that no import library documents, looked up once
// per process so that a missing one is an ordinary failure instead of a loader error at start-up.
// Each pointer is null until resolved and stays null when the system lacks the entry point.
struct entry_points {
    // kernel32.dll
    BOOL(WINAPI* IsWow64Process)(HANDLE process, PBOOL wow64) = nullptr;
    BOOL(WINAPI* Wow64DisableWow64FsRedirection)(PVOID* old_value) = nullptr;
    BOOL(WINAPI* Wow64RevertWow64FsRedirection)(PVOID old_value) = nullptr;
    // Windows 8, and Windows 7 / Vista with update KB2533623.
    BOOL(WINAPI* SetDefaultDllDirectories)(DWORD flags) = nullptr;
    // ntdll.dll: NTSTATUS results, 0 for success.
    LONG(NTAPI* NtSetInformationKey)(HANDLE key, int info_class, PVOID info, ULONG length) = nullptr;
    LONG(NTAPI* NtSetInformationThread)(HANDLE thread, int info_class, PVOID info, ULONG length) = nullptr;
    // advapi32.dll, Windows Vista and later.
    BOOL(WINAPI* CreateProcessWithTokenW)(HANDLE token, DWORD logon_flags, LPCWSTR application_name,
                                          LPWSTR command_line, DWORD creation_flags, LPVOID environment,
                                          LPCWSTR current_directory, LPSTARTUPINFOW startup_info,
                                          LPPROCESS_INFORMATION process_info) = nullptr;
};

// Fills the table on the first call (libraries loaded by full path from the system directory)
// and does nothing on later calls. Call it before reading an entry point. The first call belongs
// on the main thread during start-up, before any worker thread reads the table.
void resolve_entry_points();
const entry_points& system_entry_points();
