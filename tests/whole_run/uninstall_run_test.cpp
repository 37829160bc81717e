// Whole removals with the real uninstall.exe under Wine, after real installations of the demo
// package: the machine (files, folders, registry keys in both views) must be as it was before the
// installation, except for what the rules keep, and every exit code must tell what happened.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/installation.h"
#include "support/machine_snapshot.h"
#include "support/person_input.h"
#include "support/process_runner.h"
#include "support/scratch_folder.h"
#include "support/screen_picture.h"
#include "support/utf8_text.h"
#include "support/wait_until.h"
#include "support/windows_version.h"

namespace {

const wchar_t uninstall_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Valmox2";
const wchar_t question_title[] = L"Valmox 2 Uninstall";

std::wstring lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return towlower(c); });
    return text;
}

bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}


// Whether Wine's list of installed programs names the product. A listing that did not run to its
// end (the lister failed to start or crashed on a busy machine) says nothing: it is asked again.
bool listed_by_system()
{
    std::string listing;
    wait_until([&] {
        DWORD code = 0;
        listing = output_of(L"uninstaller.exe --list", generous_cap_ms, &code);
        return code == 0;
    });
    return listing.find("Valmox 2") != std::string::npos;
}

// The uninstaller's question, from whichever process asks it, once it takes input; null when
// none shows within the cap.
HWND wait_for_question()
{
    HWND box = nullptr;
    if (!wait_until([&] { return (box = FindWindowW(L"#32770", question_title)) != nullptr && IsWindowVisible(box); }))
        return nullptr;
    return wait_until_ready(box) ? box : nullptr;
}

HWND button_captioned(HWND box, const std::wstring& caption)
{
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[64] = {};
        GetWindowTextW(child, text, 64);
        std::wstring name = text;
        name.erase(std::remove(name.begin(), name.end(), L'&'), name.end());
        if (name == caption && IsWindowVisible(child))
            return child;
    }
    return nullptr;
}

// Answers the question as a person would: a look at it (kept as a picture), then a click on the
// button captioned caption, or the key "Enter" or "Space" (which presses the button with the focus).
bool answer_question(const std::wstring& caption)
{
    HWND box = wait_for_question();
    if (!box)
        return false;
    sfc_memory_dc picture;
    wait_until([&] { return capture_client(box, picture); }, 10000);
    (void)save_picture(picture, caption == L"OK" ? "uninstall_message" : "uninstall_question");
    // The program's own box; its band under the text only from Vista on, as the system's boxes.
    if (HWND band = GetDlgItem(box, 1172)) {
        EXPECT_EQ(IsWindowVisible(band) != FALSE, !before_vista());
    }
    const auto gone = [box] { return !IsWindow(box); };
    if (caption == L"Enter" || caption == L"Space") {
        bring_forward(box);
        press_keys({caption == L"Enter" ? WORD{VK_RETURN} : WORD{VK_SPACE}});
        return wait_until(gone);
    }
    HWND button = button_captioned(box, caption);
    if (!button)
        return false;
    // A window of another test may come up over the box on a busy display, or the box may take
    // the click late: a person who sees the box stay brings it forward and clicks again. Only while
    // it stays: a click after it went would land on whatever came up in its place (the next box).
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!IsWindow(box) || !wait_until_ready(box))
            return !IsWindow(box);
        bring_forward(box);
        if (!IsWindow(box))
            return true;
        click(button);
        if (wait_until(gone, 20000))
            return true;
    }
    return false;
}

struct launch {
    enum kind { direct, limited, system_uninstaller } how = direct;
    // The buttons a person presses, one box after the other (the question, then a message).
    std::vector<std::wstring> answers;
};

// Starts the installed uninstaller as the case says, answers its boxes, and answers its exit code
// (for Wine's own uninstaller that program's code, which reports nothing of ours). started is
// false when a box to answer did not come.
run_result run_uninstaller(const install_layout& l, const launch& how, const std::wstring& arguments)
{
    const std::wstring uninstaller = l.dir + L"uninstall.exe";
    std::wstring program = uninstaller, command = arguments;
    if (how.how == launch::limited) {
        program = bin_folder() + L"run_limited.exe";
        command = L"\"" + uninstaller + L"\" " + arguments;
    } else if (how.how == launch::system_uninstaller) {
        program = L"uninstaller.exe";
        command = L"--remove Valmox2";
    }
    PROCESS_INFORMATION process{};
    if (!start_program(program, command, 0, process))
        return run_result{};
    CloseHandle(process.hThread);
    bool answered = true;
    for (const std::wstring& answer : how.answers)
        answered = answered && answer_question(answer);
    run_result r = wait_for(process.hProcess, 2 * generous_cap_ms);
    CloseHandle(process.hProcess);
    r.started = answered;
    return r;
}

void start_instance(const install_layout& l, const std::wstring& arguments)
{
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(start_program(l.dir + L"valmox2.exe", arguments, 0, process));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_TRUE(wait_until([] { return !app_instances().empty(); }));
}

// Every difference is an addition of the kept file or of a folder that holds it.
void expect_only_kept(const std::vector<std::wstring>& differences, const std::wstring& kept)
{
    bool kept_seen = false;
    for (const std::wstring& difference : differences) {
        const std::wstring path = lower(difference.substr(2));
        std::wstring folder = path;
        if (!folder.empty() && folder.back() != L'\\')
            folder += L'\\';
        const bool is_kept = path == lower(kept);
        kept_seen = kept_seen || is_kept;
        EXPECT_TRUE(difference.compare(0, 2, L"+ ") == 0 && (is_kept || lower(kept).compare(0, folder.size(), folder) == 0))
            << utf8_of(difference);
    }
    EXPECT_TRUE(kept_seen) << utf8_of(kept);
}

// Takes away what a case kept on purpose (the file, the folders above it), so that the tests after
// it find the machine as this one did.
void take_away_additions(const machine_snapshot& before)
{
    const std::vector<std::wstring> differences = snapshot_differences(before, take_snapshot());
    for (auto difference = differences.rbegin(); difference != differences.rend(); ++difference) {
        if (difference->compare(0, 2, L"+ ") != 0)
            continue;
        const std::wstring path = difference->substr(2);
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileW(path.c_str()))
            RemoveDirectoryW(path.c_str());
    }
}

// Files another run left in an install folder without a record (an update's stand-in, a run that
// was ended): an installation writes over them and records them, so its removal would take them
// and the machine would not be as before. Each case starts without them.
void clear_install_folders()
{
    for (bool for_everyone : {false, true}) {
        const install_layout l = layout_of(for_everyone);
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((l.dir + L"*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        do {
            const std::wstring path = l.dir + data.cFileName;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
        RemoveDirectoryW(l.dir.c_str());
    }
}

const wchar_t settings_key[] = L"Software\\Norvane\\Valmox2";

// A value of the application's own in the key the setup made for its licence record.
void add_application_value(const install_layout& l)
{
    ASSERT_EQ(RegSetKeyValueW(l.root, settings_key, L"LastBackup", REG_SZ, L"2026-12-01",
                              sizeof L"2026-12-01"),
              ERROR_SUCCESS);
}

// Takes away the key a case kept on purpose, and the company key above it when the installation
// had made that one.
void take_away_kept_key(const install_layout& l, const machine_snapshot& before)
{
    RegDeleteKeyExW(l.root, settings_key, install_view(), 0);
    const std::wstring company = lower(std::wstring(l.root == HKEY_LOCAL_MACHINE ? L"HKLM" : L"HKCU") +
                                       (install_view() == KEY_WOW64_64KEY ? L"\\64" : L"\\32") + L"\\software\\norvane");
    if (before.keys.count(company) == 0)
        RegDeleteKeyExW(l.root, L"Software\\Norvane", install_view(), 0);
}

class uninstall_run : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        remove_installations();
        clear_install_folders();
    }
    void TearDown() override
    {
        close_app_instances();
        remove_installations();
        CoUninitialize();
    }
};

}  // namespace

TEST_F(uninstall_run, each_way_of_starting_it_removes_or_keeps_the_installation_as_it_says)
{
    enum outcome { restored, kept_installed, kept_file, kept_key };
    const struct {
        const char* name;
        bool for_everyone;
        launch how;
        const wchar_t* arguments;
        std::function<void(const install_layout&)> prepare;
        DWORD exit_code;
        outcome result;
        const char* log_line;  // a line the log must hold
        const wchar_t* kept;   // the file that stays, for kept_file
    } cases[] = {
        {"one user, /S", false, {}, L"/S", nullptr, 0, restored, "Valmox 2 has been removed", nullptr},
        {"everyone, --quiet", true, {}, L"--quiet", nullptr, 0, restored, "Valmox 2 has been removed", nullptr},
        {"one user, asked, Yes", false, {launch::direct, {L"Yes"}}, L"", nullptr, 0, restored,
         "Valmox 2 has been removed", nullptr},
        {"everyone, asked, Yes", true, {launch::direct, {L"Yes"}}, L"", nullptr, 0, restored,
         "Valmox 2 has been removed", nullptr},
        {"one user, asked, No", false, {launch::direct, {L"No"}}, L"", nullptr, 1, kept_installed,
         "Cancelled: Valmox 2 stays", nullptr},
        {"one user, asked, Enter", false, {launch::direct, {L"Enter"}}, L"", nullptr, 1, kept_installed,
         "Cancelled: Valmox 2 stays", nullptr},
        // The focus is on the default answer too: the space bar presses No.
        {"one user, asked, Space", false, {launch::direct, {L"Space"}}, L"", nullptr, 1, kept_installed,
         "Cancelled: Valmox 2 stays", nullptr},
        {"one user, a file the user added", false, {}, L"/S",
         [](const install_layout& l) { ASSERT_TRUE(write_file_bytes(l.dir + L"my notes.txt", "mine")); }, 0, kept_file,
         "it holds what the setup did not put there: \"my notes.txt\"", L"my notes.txt"},
        {"everyone, a read-only file", true, {}, L"/S",
         [](const install_layout& l) {
             ASSERT_TRUE(SetFileAttributesW((l.dir + L"valmox2.exe").c_str(), FILE_ATTRIBUTE_READONLY));
         },
         0, restored, "Removed file", nullptr},
        {"one user, a value the application keeps", false, {}, L"/S", add_application_value, 0, kept_key,
         "it holds values the setup did not write: \"LastBackup\"", nullptr},
        {"one user, a running instance lets go", false, {}, L"/S",
         [](const install_layout& l) { start_instance(l, L"--foreground"); }, 0, kept_file,
         "Signaling running instances to shut down", L"valmox2-runs.txt"},  // the stand-in's own record of its run
        {"one user, an instance that never lets go", false, {}, L"/S",
         [](const install_layout& l) { start_instance(l, L"--foreground --ignore-relaunch"); }, 2, kept_installed,
         "did not close when asked", nullptr},
        {"everyone, limited token", true, {launch::limited, {}}, L"/S", nullptr, 2, kept_installed,
         "needs full administrative rights", nullptr},
        // The elevated copy does not ask again, but tells the person why nothing was removed.
        {"everyone, limited token, asked", true, {launch::limited, {L"Yes", L"OK"}}, L"", nullptr, 2, kept_installed,
         "needs full administrative rights", nullptr},
        {"an unknown option", false, {}, L"/S --purge", nullptr, 2, kept_installed, "Unknown option: --purge", nullptr},
        {"one user, the system's uninstaller", false, {launch::system_uninstaller, {L"Yes"}}, nullptr, nullptr, 0,
         restored, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const install_layout l = layout_of(c.for_everyone);
        const machine_snapshot before = take_snapshot();
        const run_result installed = run_program(bin_folder() + L"valmox2-setup-demo.exe",
                                                 c.for_everyone ? L"-Q --as-admin" : L"-Q --as-user");
        ASSERT_EQ(installed.exit_code, 0u);
        ASSERT_TRUE(listed_by_system());
        if (c.prepare)
            c.prepare(l);
        if (HasFatalFailure())
            return;
        scratch_folder logs(L"vx-uninstall-log");
        const std::wstring log = logs / L"uninstall.log";
        const std::wstring arguments =
            c.arguments ? std::wstring(c.arguments) + L" --log \"" + log + L"\"" : std::wstring();
        const run_result run = run_uninstaller(l, c.how, arguments);
        ASSERT_TRUE(run.finished);
        if (c.how.how != launch::system_uninstaller) {
            EXPECT_EQ(run.exit_code, c.exit_code);
        }
        EXPECT_TRUE(run.started) << "a box was not there to answer";
        const std::string log_text = c.arguments ? read_file_bytes(log) : std::string();
        if (c.log_line) {
            EXPECT_NE(log_text.find(c.log_line), std::string::npos) << log_text;
        }

        close_app_instances();
        const machine_snapshot after = take_snapshot();
        const std::vector<std::wstring> differences = snapshot_differences(before, after);
        switch (c.result) {
        case restored:
            for (const std::wstring& difference : differences)
                ADD_FAILURE() << utf8_of(difference);
            EXPECT_FALSE(listed_by_system());
            break;
        case kept_file:
            expect_only_kept(differences, l.dir + c.kept);
            EXPECT_FALSE(key_exists(l.root, uninstall_key));
            EXPECT_FALSE(listed_by_system());
            break;
        case kept_key: {
            // The key and what is above it stay, with the application's value and without the setup's.
            for (const std::wstring& difference : differences)
                EXPECT_TRUE(difference.compare(0, 2, L"+ ") == 0 &&
                            lower(difference).find(L"\\software\\norvane") != std::wstring::npos)
                    << utf8_of(difference);
            const std::wstring kept = lower(std::wstring(l.root == HKEY_LOCAL_MACHINE ? L"HKLM" : L"HKCU") +
                                            (install_view() == KEY_WOW64_64KEY ? L"\\64\\" : L"\\32\\") + settings_key);
            const auto found = after.keys.find(kept);
            ASSERT_NE(found, after.keys.end()) << utf8_of(kept);
            EXPECT_NE(found->second.find("LastBackup="), std::string::npos) << found->second;
            EXPECT_EQ(found->second.find("EulaAccepted="), std::string::npos) << found->second;
            EXPECT_FALSE(key_exists(l.root, uninstall_key));
            EXPECT_FALSE(listed_by_system());
            break;
        }
        case kept_installed:
            for (const wchar_t* name : {L"valmox2.exe", L"uninstall.exe", L"uninstall.dat"})
                EXPECT_TRUE(exists(l.dir + name)) << utf8_of(name);
            EXPECT_TRUE(key_exists(l.root, uninstall_key));
            EXPECT_TRUE(listed_by_system());
            break;
        }
        close_app_instances();
        remove_installations();
        take_away_additions(before);
        if (c.result == kept_key)
            take_away_kept_key(l, before);
    }
}
