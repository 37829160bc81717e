// Whole unattended installations with the real signed demo package under Wine: what an express or
// hidden run leaves on the machine for one user and for everyone, and that every kind of failing
// step ends with 250 and leaves the machine exactly as it was, files written over included.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <sddl.h>
#include <shlobj.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/dialog_driver.h"
#include "support/file_bytes.h"
#include "support/installation.h"
#include "support/machine_snapshot.h"
#include "support/missing_keys.h"
#include "support/process_runner.h"
#include "support/utf8_text.h"
#include "support/wait_until.h"
#include "support/windows_version.h"

namespace {



std::wstring environment(const wchar_t* name)
{
    wchar_t value[MAX_PATH] = {};
    return GetEnvironmentVariableW(name, value, MAX_PATH) ? value : L"";
}

const wchar_t uninstall_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Valmox2";

std::wstring demo_package()
{
    return bin_folder() + L"valmox2-setup-demo.exe";
}

std::wstring link_target(const std::wstring& link)
{
    std::wstring target;
    IShellLinkW* shell_link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shell_link))))
        return target;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t path[MAX_PATH] = {};
        if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) && SUCCEEDED(shell_link->GetPath(path, MAX_PATH, nullptr, 0)))
            target = path;
        file->Release();
    }
    shell_link->Release();
    return target;
}

class install_run : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        remove_installations();
    }
    void TearDown() override
    {
        remove_installations();
        CoUninitialize();
    }
};

TEST_F(install_run, hidden_and_express_runs_install_for_one_user_and_for_everyone)
{
    const struct {
        const wchar_t* arguments;
        bool for_everyone;
    } cases[] = {
        {L"-Q --as-user", false},
        {L"-q --as-user", false},
        {L"--hidden --as-admin", true},
        {L"--express --as-admin", true},
    };
    std::string payload = read_file_bytes(bin_folder() + (running_under_wow64() ? L"x64\\valmox2.exe" : L"valmox2.exe"));
    ASSERT_GT(payload.size(), 1000u);
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8_of(c.arguments));
        const install_layout l = layout_of(c.for_everyone);
        const bool program_files_existed = GetFileAttributesW((l.dir.substr(0, l.dir.size() - 10)).c_str()) !=
                                           INVALID_FILE_ATTRIBUTES;
        // The keys around the installation's own that were not there before are recorded too.
        std::vector<std::wstring> created_keys;
        for (const wchar_t* key : {uninstall_key, L"Software\\Classes\\.vlx", L"Software\\Norvane\\Valmox2"}) {
            const std::vector<std::wstring> missing = missing_keys(l.root, key, install_view());
            created_keys.insert(created_keys.end(), missing.begin(), missing.end());
        }
        const run_result run = run_program(demo_package(), c.arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exit_code, 0u);

        // The application of this system's bitness, byte for byte, and its shortcut.
        EXPECT_EQ(read_file_bytes(l.dir + L"valmox2.exe"), payload);
        EXPECT_EQ(read_file_bytes(l.dir + L"uninstall.exe"), read_file_bytes(bin_folder() + L"uninstall.exe"));
        EXPECT_EQ(_wcsicmp(link_target(l.group + L"Valmox 2.lnk").c_str(), (l.dir + L"valmox2.exe").c_str()), 0)
            << utf8_of(link_target(l.group + L"Valmox 2.lnk"));

        // The registration, as the system's own registry tool reads it.
        const std::string query =
            output_of(L"reg.exe query \"" + std::wstring(c.for_everyone ? L"HKLM\\" : L"HKCU\\") + uninstall_key +
                      L"\" /reg:64");
        for (const char* line : {"DisplayName    REG_SZ    Valmox 2 / Release 81.23", "DisplayVersion    REG_SZ    81.23.0",
                                 "NoModify    REG_DWORD    0x1", "NoRepair    REG_DWORD    0x1",
                                 "Publisher    REG_SZ    Norvane SA"})
            EXPECT_NE(query.find(line), std::string::npos) << line << "\n" << query;
        EXPECT_NE(query.find("InstallLocation    REG_SZ    " + utf8_of(l.dir)), std::string::npos) << query;
        EXPECT_NE(query.find("DisplayIcon    REG_SZ    " + utf8_of(l.dir) + "valmox2.exe,0"), std::string::npos);
        EXPECT_NE(query.find("UninstallString    REG_SZ    \"" + utf8_of(l.dir) + "uninstall.exe\""), std::string::npos);
        HKEY eula = nullptr;
        EXPECT_EQ(RegOpenKeyExW(l.root, L"Software\\Norvane\\Valmox2", 0, KEY_QUERY_VALUE | install_view(), &eula),
                  ERROR_SUCCESS);
        DWORD accepted = 7, size = sizeof accepted;
        EXPECT_EQ(RegQueryValueExW(eula, L"EulaAccepted", nullptr, nullptr, reinterpret_cast<BYTE*>(&accepted), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(accepted, 0u);  // an unattended run showed no licence
        RegCloseKey(eula);

        // The system's list of installed programs shows it.
        EXPECT_NE(output_of(L"uninstaller.exe --list").find("Valmox 2 / Release 81.23"), std::string::npos);

        // The undo record, as the install writes it for this layout.
        const std::string d = utf8_of(l.dir), g = utf8_of(l.group);
        std::string expected;
        if (!program_files_existed)
            expected += "d: " + utf8_of(l.dir.substr(0, l.dir.size() - 9)) + "\n";
        expected += "d: " + d + "\nd: " + d + "\nd: " + g + "\nd: " + g + "\n";
        for (const char* name : {"license.rtf", "license-sha2.txt", "license-xxhash.txt", "license-qrcode.txt",
                                 "valmox2.exe", "uninstall.exe"})
            expected += "f: " + d + name + "\n";
        expected += "f: " + g + "Valmox 2.lnk\nf: " + d + "uninstall.dat\n";
        const char tag = c.for_everyone ? 'K' : 'k';
        for (const std::wstring& key : created_keys)
            expected += std::string(1, tag) + ": " + utf8_of(key) + "\n";
        EXPECT_EQ(read_file_bytes(l.dir + L"uninstall.dat"), expected);

        remove_installation(l);
    }
}

TEST_F(install_run, auto_launch_starts_the_installed_application)
{
    // A user without full rights installs for herself: the application starts as she is.
    const install_layout l = layout_of(false);
    const run_result run = run_program(bin_folder() + L"run_limited.exe",
                                       L"\"" + demo_package() + L"\" -Q --as-user --auto-launch");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0u);
    // The application records its start before it makes its window: both are awaited, so that
    // the clean-up finds the instance to close.
    std::string runs;
    EXPECT_TRUE(wait_until([&] { return (runs = read_file_bytes(l.dir + L"valmox2-runs.txt")) != "<missing>"; }));
    EXPECT_EQ(runs, std::string(running_under_wow64() ? "64" : "32") + " limited --foreground\n");
    EXPECT_TRUE(wait_until([] { return !app_instances().empty(); }));
}

// The entries for other Windows versions run in prefixes of their own: the prefix must report the
// version the entry names, or the entry would test the default version under another name.
TEST(install_run_windows, the_prefix_reports_the_version_the_test_entry_names)
{
    if (expected_windows_version() == 0)
        GTEST_SKIP() << "the default prefix";
    EXPECT_EQ(reported_windows_version(), expected_windows_version());
}

// One failing step per row: the fixture sets the fault up, the run must end with 250, and the
// machine must be as it was before the run, bytes of every file included.
struct fault {
    const char* name;
    const wchar_t* arguments;
    std::function<void()> set_up;
    std::function<void()> tear_down;
    std::function<bool()> in_place;  // the fault is there as the row says
    bool split_token_only = false;   // a fault only where tokens are split (Vista and later)
};

// Takes a row's fault away again however the row ends, a failed assertion included.
class fault_in_place {
public:
    explicit fault_in_place(const fault& f) : f_(f) { f_.set_up(); }
    ~fault_in_place() { f_.tear_down(); }
    fault_in_place(const fault_in_place&) = delete;
    fault_in_place& operator=(const fault_in_place&) = delete;

private:
    const fault& f_;
};

bool is_plain_file(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_folder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(install_run, every_failing_step_leaves_the_machine_as_it_was)
{
    const install_layout user = layout_of(false);
    const std::wstring user_programs = environment(L"USERPROFILE") + L"\\Program Files\\";
    const bool programs_existed = GetFileAttributesW(user_programs.c_str()) != INVALID_FILE_ATTRIBUTES;
    HANDLE holder = INVALID_HANDLE_VALUE;
    HKEY locked_key = nullptr;

    const fault faults[] = {
        {"a file where the program folder must go", L"-Q --as-user",
         [&] {
             CreateDirectoryW(user_programs.c_str(), nullptr);
             write_file_bytes(user_programs + L"Valmox 2", "not a folder");
         },
         [&] { DeleteFileW((user_programs + L"Valmox 2").c_str()); },
         [&] { return is_plain_file(user_programs + L"Valmox 2"); }},
        {"a locked application file in a folder of the user's", L"-Q --as-user",
         [&] {
             CreateDirectoryW(user_programs.c_str(), nullptr);
             CreateDirectoryW(user.dir.c_str(), nullptr);
             write_file_bytes(user.dir + L"license.rtf", "the user's own notes");
             write_file_bytes(user.dir + L"valmox2.exe", "an older build, running");
             holder = CreateFileW((user.dir + L"valmox2.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
         },
         [&] {
             CloseHandle(holder);
             DeleteFileW((user.dir + L"license.rtf").c_str());
             DeleteFileW((user.dir + L"valmox2.exe").c_str());
             RemoveDirectoryW(user.dir.c_str());
         },
         [&] { return holder != INVALID_HANDLE_VALUE; }},
        {"a read-only application file", L"-Q --as-user",
         [&] {
             CreateDirectoryW(user_programs.c_str(), nullptr);
             CreateDirectoryW(user.dir.c_str(), nullptr);
             write_file_bytes(user.dir + L"uninstall.exe", "read-only");
             SetFileAttributesW((user.dir + L"uninstall.exe").c_str(), FILE_ATTRIBUTE_READONLY);
         },
         [&] {
             SetFileAttributesW((user.dir + L"uninstall.exe").c_str(), FILE_ATTRIBUTE_NORMAL);
             DeleteFileW((user.dir + L"uninstall.exe").c_str());
             RemoveDirectoryW(user.dir.c_str());
         },
         [&] { return GetFileAttributesW((user.dir + L"uninstall.exe").c_str()) & FILE_ATTRIBUTE_READONLY; }},
        {"a folder where the shortcut must go", L"-Q --as-user",
         [&] {
             CreateDirectoryW(user.group.c_str(), nullptr);
             CreateDirectoryW((user.group + L"Valmox 2.lnk").c_str(), nullptr);
         },
         [&] {
             RemoveDirectoryW((user.group + L"Valmox 2.lnk").c_str());
             RemoveDirectoryW(user.group.c_str());
         },
         [&] { return is_folder(user.group + L"Valmox 2.lnk"); }},
        {"an uninstall key that cannot be written", L"-q --as-user",
         [&] {
             RegCreateKeyExW(HKEY_CURRENT_USER, uninstall_key, 0, nullptr, 0, KEY_ALL_ACCESS | install_view(), nullptr,
                             &locked_key, nullptr);
             const wchar_t old[] = L"Valmox 2 / Release 80";
             RegSetValueExW(locked_key, L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(old), sizeof old);
             PSECURITY_DESCRIPTOR sd = nullptr;
             // Everyone may read the key, nobody may change it.
             ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", 1, &sd, nullptr);
             RegSetKeySecurity(locked_key, DACL_SECURITY_INFORMATION, sd);
             LocalFree(sd);
         },
         [&] {
             PSECURITY_DESCRIPTOR sd = nullptr;
             ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KA;;;WD)", 1, &sd, nullptr);
             RegSetKeySecurity(locked_key, DACL_SECURITY_INFORMATION, sd);
             LocalFree(sd);
             RegCloseKey(locked_key);
             locked_key = nullptr;
             RegDeleteKeyExW(HKEY_CURRENT_USER, uninstall_key, install_view(), 0);
         },
         [&] { return locked_key != nullptr; }},
        // With full rights and no desktop shell to take the user's ordinary token from, the
        // application cannot be started without handing it the setup's elevation. Before Vista
        // a token is never split: the application starts as the setup runs (below).
        {"an application that cannot start", L"-Q --as-user --auto-launch", [] {}, [] {}, [] { return true; }, true},
    };
    for (const fault& f : faults) {
        SCOPED_TRACE(f.name);
        if (f.split_token_only && before_vista())
            continue;
        // Each row starts from a machine without the product: nothing an earlier row or test left
        // may stand where the fault goes, nor turn the installation into an update.
        remove_installations();
        if (!programs_existed)
            RemoveDirectoryW(user_programs.c_str());
        const fault_in_place fault_set(f);
        if (!f.in_place()) {
            ADD_FAILURE() << "the fault could not be set up";
            continue;
        }
        const machine_snapshot before = take_snapshot();
        // An express run that fails stays on its progress page until the person leaves it.
        const driven_run run = run_and_answer(demo_package(), f.arguments, L"Exit");
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exit_code, 250u);
        const machine_snapshot after = take_snapshot();
        for (const std::wstring& difference : snapshot_differences(before, after))
            ADD_FAILURE() << utf8_of(difference);
    }
    remove_installations();
    if (!programs_existed)
        RemoveDirectoryW(user_programs.c_str());
}

// Before Vista an administrator's token is whole: the application installed for one user starts
// as the setup runs, where later systems need the desktop shell's ordinary token (the row above).
TEST_F(install_run, before_vista_the_application_starts_as_the_setup_runs)
{
    if (!before_vista())
        GTEST_SKIP() << "a split token on this version";
    const install_layout l = layout_of(false);
    const run_result run = run_program(demo_package(), L"-Q --as-user --auto-launch");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0u);
    std::string runs;
    EXPECT_TRUE(wait_until([&] { return (runs = read_file_bytes(l.dir + L"valmox2-runs.txt")) != "<missing>"; }));
    EXPECT_EQ(runs.substr(0, 3), "32 ") << runs;
    EXPECT_NE(runs.find("--foreground"), std::string::npos) << runs;
    EXPECT_TRUE(wait_until([] { return !app_instances().empty(); }));
}

}  // namespace
