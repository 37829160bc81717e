#pragma once
// What an installation can touch, recorded so that a test can hold the machine before a failed run
// against the machine after it: files with their bytes and attributes, folders, and registry keys
// with their values, in both registry views.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

struct machine_snapshot {
    // Path (lower case) -> description: "dir" for a folder, "<attributes> <size> <hash>" for a file.
    std::map<std::wstring, std::string> files;
    // "<root>\<view>\<key path>" (lower case) -> every value as "name=type:hex", sorted.
    std::map<std::wstring, std::string> keys;
};

// The folders below which the setup installs or creates (both program-files folders, the user's
// "Program Files" folder, the Start Menu program folders, the local application data's Valmox2
// folders) and the registry keys it writes (uninstall registrations, the application's key, the
// file class), under both roots and in both views.
machine_snapshot take_snapshot();

// The differences, one line each ("+ path", "- path", "~ path"); empty when equal.
std::vector<std::wstring> snapshot_differences(const machine_snapshot& before, const machine_snapshot& after);
