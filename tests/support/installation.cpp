#include "support/installation.h"

#include <shlobj.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/wait_until.h"

namespace {

std::wstring environment(const wchar_t* name)
{
    wchar_t value[MAX_PATH] = {};
    return GetEnvironmentVariableW(name, value, MAX_PATH) ? value : L"";
}

std::wstring special_folder(int csidl)
{
    wchar_t path[MAX_PATH + 1] = {};
    return SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE) ? path : L"";
}


std::wstring from_utf8(const std::string& text)
{
    std::wstring out(text.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0],
                                      static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

void delete_key(HKEY root, const std::wstring& key)
{
    RegDeleteKeyExW(root, key.c_str(), install_view(), 0);
}

// The key with everything below it, in the installation's view.
void delete_key_tree(HKEY root, const std::wstring& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_ENUMERATE_SUB_KEYS | install_view(), &opened) != ERROR_SUCCESS)
        return;
    std::vector<std::wstring> children;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(opened, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        children.emplace_back(name, length);
    }
    RegCloseKey(opened);
    for (const std::wstring& child : children)
        delete_key_tree(root, key + L"\\" + child);
    delete_key(root, key);
}

// The folder with everything in it, read-only files included.
void delete_folder_tree(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                delete_folder_tree(path);
            } else {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

std::wstring without_backslash(std::wstring path)
{
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    return path;
}

const wchar_t uninstall_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Valmox2";

// The folder the product's registration under root names; empty without one.
std::wstring registered_location(HKEY root)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, uninstall_key, 0, KEY_QUERY_VALUE | install_view(), &key) != ERROR_SUCCESS)
        return L"";
    wchar_t location[MAX_PATH * 2] = {};
    DWORD size = sizeof location - sizeof(wchar_t), type = 0;
    const LONG read = RegQueryValueExW(key, L"InstallLocation", nullptr, &type, reinterpret_cast<BYTE*>(location), &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS && type == REG_SZ ? location : L"";
}

}  // namespace

bool running_under_wow64()
{
    BOOL value = FALSE;
    IsWow64Process(GetCurrentProcess(), &value);
    return value != FALSE;
}

REGSAM install_view()
{
    return running_under_wow64() ? KEY_WOW64_64KEY : 0;
}

install_layout layout_of(bool for_everyone)
{
    install_layout l;
    l.for_everyone = for_everyone;
    // The 64-bit program-files folder even from this 32-bit test.
    std::wstring program_files = environment(L"ProgramW6432");
    if (program_files.empty())
        program_files = environment(L"ProgramFiles");
    l.dir = (for_everyone ? program_files : environment(L"USERPROFILE") + L"\\Program Files") + L"\\Valmox 2\\";
    l.group = special_folder(for_everyone ? 23 : 2) + L"\\Valmox 2\\";
    l.root = for_everyone ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    return l;
}

std::vector<app_instance> app_instances()
{
    std::vector<app_instance> found;
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"Valmox2.StandIn", nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, L"Valmox2.StandIn", nullptr)) {
        app_instance instance;
        GetWindowThreadProcessId(window, &instance.process_id);
        wchar_t title[MAX_PATH * 2] = {};
        GetWindowTextW(window, title, MAX_PATH * 2);
        instance.path = title;
        found.push_back(instance);
    }
    return found;
}

namespace {

// The stand-in's processes in this prefix: instances (valmox2.exe, whichever folder they run from)
// and the relaunch waiters they leave in the temporary folder, which start an instance again.
std::vector<DWORD> standin_processes()
{
    std::vector<DWORD> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, L"valmox2.exe") == 0 || _wcsnicmp(entry.szExeFile, L"valmox2-relaunch-", 17) == 0)
            found.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return found;
}

bool ended_within(DWORD process_id, DWORD cap_ms)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, process_id);
    if (!process)
        return true;  // gone already
    const bool ended = WaitForSingleObject(process, cap_ms) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

}  // namespace

void close_app_instances()
{
    // As a user ends them: each window closed, its process awaited. An instance that was just
    // started may not have made its window yet, and a waiter starts one again: the processes, not
    // the windows, say when nothing is left.
    const bool all_closed = wait_until(
        [] {
            for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"Valmox2.StandIn", nullptr); window;
                 window = FindWindowExW(HWND_MESSAGE, window, L"Valmox2.StandIn", nullptr)) {
                DWORD id = 0;
                GetWindowThreadProcessId(window, &id);
                PostMessageW(window, WM_CLOSE, 0, 0);
                ended_within(id, 5000);
            }
            return standin_processes().empty();
        },
        30000);
    if (all_closed)
        return;
    // One that never answers (a hung instance, a waiter whose event nobody resets) is ended, so
    // that the next test finds no program running from its install folder.
    for (DWORD id : standin_processes()) {
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
        if (!process)
            continue;
        TerminateProcess(process, 99);
        WaitForSingleObject(process, generous_cap_ms);
        CloseHandle(process);
    }
}

namespace {

// The removal from the record, as an uninstaller would.
void remove_recorded(const install_layout& l)
{
    close_app_instances();
    const std::string record = read_file_bytes(l.dir + L"uninstall.dat");
    std::vector<std::wstring> folders;
    size_t at = 0;
    while (at < record.size()) {
        size_t end = record.find('\n', at);
        if (end == std::string::npos)
            end = record.size();
        const std::string line = record.substr(at, end - at);
        at = end + 1;
        if (line.size() < 4 || line[1] != ':')
            continue;
        const std::wstring path = from_utf8(line.substr(3));
        if (line[0] == 'f') {
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        } else if (line[0] == 'd') {
            folders.push_back(path);
        } else if (line[0] == 'k' || line[0] == 'K') {
            delete_key(line[0] == 'k' ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, path);
        }
    }
    DeleteFileW((l.dir + L"valmox2-runs.txt").c_str());
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        RemoveDirectoryW(folder->c_str());
    delete_key_tree(l.root, uninstall_key);
}

}  // namespace

void remove_installation(const install_layout& l)
{
    remove_recorded(l);
    // What a run left without recording it (one ended or failed before its record was written, a
    // removal that went half way): the product's own folders and keys go whole, so that the next
    // test starts from a machine without the product, never from an installation that would turn
    // its run into an update.
    delete_folder_tree(without_backslash(l.group));
    delete_folder_tree(without_backslash(l.dir));
    delete_key_tree(l.root, L"Software\\Norvane\\Valmox2");
    delete_key(l.root, L"Software\\Norvane");
    delete_key_tree(l.root, L"Software\\Classes\\.vlx");
}

void remove_installations()
{
    // An installation elsewhere (a folder given on the command line) is found through its
    // registration, as the setup finds it; only what its record lists goes there, since a test may
    // register a folder of its own.
    for (bool for_everyone : {false, true}) {
        install_layout l = layout_of(for_everyone);
        const std::wstring location = registered_location(l.root);
        if (!location.empty() && _wcsicmp((without_backslash(location) + L"\\").c_str(), l.dir.c_str()) != 0) {
            l.dir = without_backslash(location) + L"\\";
            remove_recorded(l);
        }
    }
    remove_installation(layout_of(false));
    remove_installation(layout_of(true));
}

bool key_exists(HKEY root, const std::wstring& key)
{
    HKEY opened = nullptr;
    const bool found = RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | install_view(), &opened) == ERROR_SUCCESS;
    if (opened)
        RegCloseKey(opened);
    return found;
}
