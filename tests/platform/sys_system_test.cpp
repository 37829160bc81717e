/*
 * Checks the platform layer against the running system: the entry-point table, loads limited to
 * the system folder, version resources, the Windows class, WOW64 detection and file-system
 * redirection, service queries and shell special folders. Failures go to a collect_errors
 * callback, and each test reads its records for the API name, error code and details; an empty
 * list means no call failed. Several tests depend on the 64-bit test prefix, with this 32-bit
 * program running under WOW64. They also read system_library_loads before and after a step to
 * count how many library loads it made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>

#include "platform/special_folder.h"
#include "log/utf8.h"
#include "platform/entry_points.h"
#include "platform/file_version.h"
#include "platform/handles.h"
#include "platform/service.h"
#include "platform/system_library.h"
#include "platform/windows_class.h"
#include "platform/wow64.h"
#include "sys_pe_machine.h"
#include "sys_test_support.h"

namespace {

// Lowers each character of a copy with towlower, so a path compares equal whatever case the system
// reports, such as SysWOW64 against syswow64.
std::wstring lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

// GetModuleHandleW only finds a module that is already mapped and never loads one, so this
// reference lookup cannot move the load counter.
void* export_of(const wchar_t* library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(library), name));
}

// The table is taken from the modules already loaded: filling it never asks the loader, which
// would need the library folder, which needs IsWow64Process from the table.
TEST(sys_entry_points, resolved_from_the_loaded_system_libraries_without_loading)
{
    const unsigned long loads = system_library_loads();
    // Called twice: the second call must not load anything either, so the counter must still equal
    // the value read before the first call.
    resolve_entry_points();
    resolve_entry_points();
    EXPECT_EQ(system_library_loads(), loads);

    const entry_points& table = system_entry_points();
    const struct {
        const wchar_t* library;
        const char* name;
        void* resolved;
    } cases[] = {
        {L"kernel32.dll", "IsWow64Process", reinterpret_cast<void*>(table.IsWow64Process)},
        {L"kernel32.dll", "Wow64DisableWow64FsRedirection", reinterpret_cast<void*>(table.Wow64DisableWow64FsRedirection)},
        {L"kernel32.dll", "Wow64RevertWow64FsRedirection", reinterpret_cast<void*>(table.Wow64RevertWow64FsRedirection)},
        {L"kernel32.dll", "GetSystemWow64DirectoryW", reinterpret_cast<void*>(table.GetSystemWow64DirectoryW)},
        {L"kernel32.dll", "SetDefaultDllDirectories", reinterpret_cast<void*>(table.SetDefaultDllDirectories)},
        {L"kernel32.dll", "SetDllDirectoryW", reinterpret_cast<void*>(table.SetDllDirectoryW)},
        {L"ntdll.dll", "NtSetInformationKey", reinterpret_cast<void*>(table.NtSetInformationKey)},
        {L"ntdll.dll", "NtSetInformationThread", reinterpret_cast<void*>(table.NtSetInformationThread)},
        {L"advapi32.dll", "CreateProcessWithTokenW", reinterpret_cast<void*>(table.CreateProcessWithTokenW)},
        {L"advapi32.dll", "RegDeleteKeyExW", reinterpret_cast<void*>(table.RegDeleteKeyExW)},
    };
    for (const auto& c : cases) {
        // Wine 8 has every one of them, as Windows 7 with KB2533623 does.
        EXPECT_NE(c.resolved, nullptr) << c.name;
        // Comparing with the module's own GetProcAddress result proves that each entry is the
        // right export, not merely a non-null pointer.
        EXPECT_EQ(c.resolved, export_of(c.library, c.name)) << c.name;
    }
}

// The test prefix is 64-bit: the 32-bit system folder is SysWOW64 (sys_library_test checks the
// 32-bit prefix too). Msftedit.dll is one no other test of this program loads.
TEST(sys_system_library, loads_from_the_32_bit_system_folder_only)
{
    // If the library were already mapped, the load would reuse that mapping, and the folder it
    // came from would prove nothing about load_system_library.
    ASSERT_EQ(GetModuleHandleW(L"Msftedit.dll"), nullptr) << "the test needs the first load of Msftedit.dll";
    HMODULE module = load_system_library(L"Msftedit.dll");
    ASSERT_NE(module, nullptr);
    wchar_t path[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameW(module, path, MAX_PATH), 0u);
    wchar_t windows[MAX_PATH] = {};
    ASSERT_NE(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    // With a Windows folder of C:\Windows, the expected value is c:\windows\syswow64\msftedit.dll;
    // both sides are lowered because the two APIs may report different case.
    EXPECT_EQ(lower(path), lower(std::wstring(windows) + L"\\syswow64\\msftedit.dll"));

    // A missing library is the loader's error after one try: no second try by the bare name,
    // which would search the program's own folder first.
    const unsigned long loads = system_library_loads();
    EXPECT_EQ(load_system_library(L"no-such-library.dll"), nullptr);
    // Read straight after the failed call, before any other API can overwrite the last error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // Exactly one attempt: the counter rises by one, not by two.
    EXPECT_EQ(system_library_loads(), loads + 1);
}

TEST(sys_file_version, own_version_resource)
{
    file_version version{{9, 9, 9, 9}};
    collect_errors cb;
    // A null path reads the running executable's own resource; the by-path read below must give an
    // equal value.
    ASSERT_TRUE(read_file_version(nullptr, version, &cb));
    EXPECT_EQ(version_text(version), "1.81.23.0");
    EXPECT_EQ(version.minor_part(), 81u);

    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    file_version by_path;
    ASSERT_TRUE(read_file_version(self, by_path, &cb));
    EXPECT_EQ(version, by_path);
    // One collector spans both reads, so an error from either read would show up here.
    EXPECT_TRUE(cb.records.empty());
}

TEST(sys_file_version, missing_file_and_missing_resource_are_reported_with_the_path)
{
    const std::wstring missing = bin_folder() + L"no-such-file.exe";
    const std::wstring unversioned = bin_folder() + L"run_limited.exe";
    // A file that does not exist and a file without a version resource both fail at the size
    // query, so each yields exactly one record: the GetFileVersionInfoSize name, a nonzero code
    // and the path in UTF-8.
    for (const std::wstring& path : {missing, unversioned}) {
        collect_errors cb;
        std::vector<uint8_t> buffer;
        EXPECT_EQ(get_version_info(path.c_str(), buffer, &cb), nullptr);
        ASSERT_EQ(cb.records.size(), 1u);
        EXPECT_EQ(cb.records[0].api, "GetFileVersionInfoSize");
        EXPECT_NE(cb.records[0].code, 0u);
        EXPECT_EQ(cb.records[0].details, to_utf8(path));
    }
}

TEST(sys_windows_class, running_system_is_known_and_stable)
{
    // Calling the function a second time must give the same class. The range keeps the answer a
    // known class, from windows_xp up to but not including windows_newer.
    const windows_class_id cls = windows_class();
    EXPECT_GE(cls, windows_xp);
    EXPECT_LT(cls, windows_newer);
    EXPECT_EQ(windows_class(), cls);
    EXPECT_STRNE(windows_class_name(cls), "Unknown");
}

// The test prefix is 64-bit, so this 32-bit test runs under WOW64.
TEST(sys_wow64, detected_under_a_64_bit_system)
{
    collect_errors cb;
    EXPECT_TRUE(is_wow64(&cb));
    EXPECT_TRUE(cb.records.empty());
}

TEST(sys_wow64, redirection_off_shows_the_64_bit_system_folder)
{
    const std::wstring kernel32 = sys_system_folder() + L"kernel32.dll";
    // With redirection on, this 32-bit process sees the SysWOW64 copy, whose header says I386.
    EXPECT_EQ(sys_pe_machine(kernel32), IMAGE_FILE_MACHINE_I386);
    void* saved = nullptr;
    collect_errors cb;
    ASSERT_TRUE(disable_fs_redirection(saved, &cb));
    // Only this read happens while redirection is off; the value is checked after the revert,
    // which restores the state held in saved.
    const WORD real = sys_pe_machine(kernel32);
    ASSERT_TRUE(revert_fs_redirection(saved, &cb));
    EXPECT_EQ(real, IMAGE_FILE_MACHINE_AMD64);
    // After the revert the same path shows the 32-bit copy again, proving that the saved value
    // restored redirection.
    EXPECT_EQ(sys_pe_machine(kernel32), IMAGE_FILE_MACHINE_I386);
    EXPECT_TRUE(cb.records.empty());
}

TEST(sys_service, registration_and_configuration)
{
    // A made-up name must read as unregistered, while the RpcSs service must be found on the
    // running system.
    EXPECT_FALSE(service_registered(L"valmox2-no-such-service"));
    EXPECT_TRUE(service_registered(L"RpcSs"));

    service_config config;
    EXPECT_TRUE(config.empty());
    // A failed query leaves config empty, and get() stays null.
    EXPECT_FALSE(query_service_config(L"valmox2-no-such-service", config));
    EXPECT_EQ(config.get(), nullptr);

    ASSERT_TRUE(query_service_config(L"RpcSs", config));
    ASSERT_NE(config.get(), nullptr);
    ASSERT_NE(config->lpBinaryPathName, nullptr);
    // The binary path is lowered before the search, so its case does not matter.
    EXPECT_NE(lower(config->lpBinaryPathName).find(L"rpcss"), std::wstring::npos);
}

TEST(sys_special_folder, shell_folders_exist_without_trailing_separator)
{
    // Each id must give a non-empty path with a drive letter: path[1] being ':' rules out a UNC
    // form, and the path has no trailing backslash.
    for (int csidl : {2, 23, 28, 40}) {
        collect_errors cb;
        std::wstring path;
        ASSERT_TRUE(get_special_folder(csidl, path, &cb)) << csidl;
        ASSERT_FALSE(path.empty());
        EXPECT_NE(path.back(), L'\\');
        EXPECT_EQ(path[1], L':');
        EXPECT_TRUE(cb.records.empty());
    }
    std::wstring profile;
    // Called without a collector; the folder for this id must exist on disk as a directory.
    ASSERT_TRUE(get_special_folder(40, profile));
    const DWORD attributes = GetFileAttributesW(profile.c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(sys_special_folder, unknown_folder_is_reported_with_its_id)
{
    collect_errors cb;
    std::wstring path = L"stale";
    // 0x7E is 126 in decimal, which is how the record's details spell the id. The stale text must
    // also be cleared on failure.
    EXPECT_FALSE(get_special_folder(0x7E, path, &cb));
    EXPECT_TRUE(path.empty());
    ASSERT_EQ(cb.records.size(), 1u);
    EXPECT_EQ(cb.records[0].api, "SHGetSpecialFolderPath");
    EXPECT_EQ(cb.records[0].details, "126");
}

}  // namespace
