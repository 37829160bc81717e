/*
 * Snapshots the folders and registry keys an installation can touch and compares two snapshots.
 * take_snapshot walks each folder root recursively into the files map and each registry key
 * recursively into the keys map, under both roots and both views. snapshot_differences compares
 * the two maps of one snapshot with those of another. Paths are stored lower-cased, so two
 * snapshots match regardless of letter case.
 */
#include "support/machine_snapshot.h"

#include <shlobj.h>

#include <cstdio>

namespace {

// Lower-cases each UTF-16 unit by itself, so a path spelled with a different case maps to the same
// entry.
std::wstring lower(std::wstring text)
{
    for (wchar_t& unit : text)
        unit = static_cast<wchar_t>(towlower(unit));
    return text;
}

// Two lower-case digits per byte, high nibble first; for example the bytes 0x43 0x00 give "4300".
std::string hex(const unsigned char* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// FNV-1a over the whole file: enough to see any change of bytes between two snapshots.
std::string describe_file(const std::wstring& path, DWORD attributes)
{
    // A file that cannot be opened, for example one held without read sharing, is described as
    // "unreadable" rather than left out, so it still counts as present.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "unreadable";
    // The 64-bit FNV-1a offset basis, with the prime used in the loop below; an empty file with
    // attributes 0x20 gives "00000020 0 cbf29ce484222325".
    unsigned long long hash = 1469598103934665603ULL, size = 0;
    unsigned char buffer[65536];
    DWORD done = 0;
    // The loop ends on a read failure or at end of file; the hash covers only the bytes read up to
    // then.
    while (ReadFile(file, buffer, sizeof buffer, &done, nullptr) && done > 0) {
        for (DWORD i = 0; i < done; ++i)
            hash = (hash ^ buffer[i]) * 1099511628211ULL;
        size += done;
    }
    CloseHandle(file);
    char text[96];
    std::snprintf(text, sizeof text, "%08lx %llu %016llx", attributes, size, hash);
    return text;
}

void walk_files(const std::wstring& folder, machine_snapshot& snapshot)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring path = folder + L"\\" + name;
        // A folder is recorded as "dir" and then walked, so an empty folder that appears or goes
        // away still shows as a difference.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            snapshot.files[lower(path)] = "dir";
            walk_files(path, snapshot);
        } else {
            snapshot.files[lower(path)] = describe_file(path, data.dwFileAttributes);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

void add_root(const std::wstring& folder, machine_snapshot& snapshot)
{
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    // The root itself is recorded, so a root that a run creates shows up as "+". A root that does
    // not exist adds nothing.
    snapshot.files[lower(folder)] = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? "dir" : describe_file(folder, attributes);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        walk_files(folder, snapshot);
}

std::wstring special_folder(int csidl)
{
    wchar_t path[MAX_PATH + 1] = {};
    return SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE) ? path : L"";
}

std::wstring environment(const wchar_t* name)
{
    wchar_t value[MAX_PATH] = {};
    return GetEnvironmentVariableW(name, value, MAX_PATH) ? value : L"";
}

void walk_key(HKEY root, const std::wstring& root_name, REGSAM view, const std::wstring& path,
              machine_snapshot& snapshot)
{
    HKEY key = nullptr;
    // A key that cannot be opened adds no entry. A key that opens always gets one, even with no
    // values, so an empty key that appears is still seen.
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
        return;
    std::string values;
    for (DWORD index = 0;; ++index) {
        wchar_t name[512];
        DWORD name_units = 512;
        unsigned char data[8192];
        DWORD size = sizeof data, type = 0;
        // Enumeration stops at the first index that does not return success; values past that
        // index are not recorded.
        if (RegEnumValueW(key, index, name, &name_units, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        std::string narrow_name;
        for (DWORD i = 0; i < name_units; ++i)
            narrow_name += name[i] < 128 ? static_cast<char>(name[i]) : '?';
        // A REG_SZ value "Path" holding "C" gives "Path=1:43000000;", which includes the
        // terminating zero unit.
        values += narrow_name + "=" + std::to_string(type) + ":" + hex(data, size) + ";";
    }
    // Any view other than the 64-bit one is labelled "32".
    const std::wstring view_name = view == KEY_WOW64_64KEY ? L"64" : L"32";
    snapshot.keys[lower(root_name + L"\\" + view_name + L"\\" + path)] = values;
    for (DWORD index = 0;; ++index) {
        wchar_t name[512];
        DWORD name_units = 512;
        if (RegEnumKeyExW(key, index, name, &name_units, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        walk_key(root, root_name, view, path + L"\\" + std::wstring(name, name_units), snapshot);
    }
    RegCloseKey(key);
}

}  // namespace

machine_snapshot take_snapshot()
{
    machine_snapshot snapshot;
    const std::wstring profile = environment(L"USERPROFILE");
    const std::wstring local_data = special_folder(28);
    const std::wstring folders[] = {
        environment(L"ProgramW6432"), environment(L"ProgramFiles"), profile + L"\\Program Files",
        special_folder(2) + L"\\Valmox 2", special_folder(23) + L"\\Valmox 2", local_data + L"\\Valmox2",
        local_data + L"\\Valmox2.Temp",
    };
    for (const std::wstring& folder : folders) {
        // Skips a folder whose environment variable was empty. An empty USERPROFILE turns the
        // user's folder into "\Program Files", which starts with a backslash; that path is skipped
        // too instead of being walked from the drive root.
        if (!folder.empty() && folder[0] != L'\\')
            add_root(folder, snapshot);
    }
    const struct {
        HKEY root;
        const wchar_t* name;
    } roots[] = {{HKEY_CURRENT_USER, L"HKCU"}, {HKEY_LOCAL_MACHINE, L"HKLM"}};
    const wchar_t* keys[] = {L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", L"Software\\Norvane",
                             L"Software\\Classes\\.vlx"};
    for (const auto& root : roots) {
        for (REGSAM view : {REGSAM{KEY_WOW64_32KEY}, REGSAM{KEY_WOW64_64KEY}}) {
            for (const wchar_t* key : keys)
                walk_key(root.root, root.name, view, key, snapshot);
        }
    }
    return snapshot;
}

std::vector<std::wstring> snapshot_differences(const machine_snapshot& before, const machine_snapshot& after)
{
    std::vector<std::wstring> lines;
    // Both maps are sorted, so lines come out in path order: first the removed or changed entries,
    // then the added ones. Files come before keys.
    auto compare = [&lines](const std::map<std::wstring, std::string>& a, const std::map<std::wstring, std::string>& b) {
        for (const auto& [path, what] : a) {
            const auto found = b.find(path);
            if (found == b.end())
                lines.push_back(L"- " + path);
            else if (found->second != what)
                lines.push_back(L"~ " + path);
        }
        for (const auto& [path, what] : b) {
            if (a.find(path) == a.end())
                lines.push_back(L"+ " + path);
        }
    };
    compare(before.files, after.files);
    compare(before.keys, after.keys);
    return lines;
}
