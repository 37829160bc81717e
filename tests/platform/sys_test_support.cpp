#include "sys_test_support.h"

std::wstring sys_bin_folder()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::wstring sys_system_folder()
{
    wchar_t path[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    return std::wstring(path, length) + L"\\";
}

sys_run_result sys_wait(HANDLE process)
{
    sys_run_result result;
    if (WaitForSingleObject(process, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(process, 1);
        return result;
    }
    result.finished = GetExitCodeProcess(process, &result.exit_code) != FALSE;
    return result;
}

sys_run_result sys_run(const std::wstring& command_line, DWORD creation_flags)
{
    std::vector<wchar_t> line(command_line.begin(), command_line.end());
    line.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, creation_flags, nullptr, nullptr, &startup, &process))
        return {};
    CloseHandle(process.hThread);
    const sys_run_result result = sys_wait(process.hProcess);
    CloseHandle(process.hProcess);
    return result;
}

sys_scratch_key::sys_scratch_key(HKEY root, const wchar_t* path, REGSAM view) : root_(root), path_(path), view_(view)
{
    remove();
}

sys_scratch_key::~sys_scratch_key()
{
    remove();
}

void sys_scratch_key::remove()
{
    // RegDeleteKeyExW (Vista and later) is the only call that deletes in a chosen view.
    using delete_key_ex = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
    const auto delete_in_view = reinterpret_cast<delete_key_ex>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"advapi32.dll"), "RegDeleteKeyExW")));
    if (delete_in_view)
        delete_in_view(root_, path_.c_str(), view_, 0);
    else
        RegDeleteKeyW(root_, path_.c_str());
}
