#include "support/installation.h"

#include <shlobj.h>

#include <string>
#include <vector>

#include "support/file_bytes.h"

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

void close_app_instances()
{
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"Valmox2.StandIn", nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, nullptr, L"Valmox2.StandIn", nullptr)) {
        DWORD id = 0;
        GetWindowThreadProcessId(window, &id);
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
        PostMessageW(window, WM_CLOSE, 0, 0);
        if (!process)
            break;
        const DWORD ended = WaitForSingleObject(process, 30000);
        CloseHandle(process);
        if (ended != WAIT_OBJECT_0)
            break;
    }
}

void remove_installation(const install_layout& l)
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
    // Empty folders a run left without recording them (one ended before its record was written).
    RemoveDirectoryW(l.group.c_str());
    RemoveDirectoryW(l.dir.c_str());
    delete_key(l.root, L"Software\\Norvane");
    delete_key(l.root, L"Software\\Classes\\.vlx");
}

void remove_installations()
{
    remove_installation(layout_of(false));
    remove_installation(layout_of(true));
}
