// The wizard of the real setup program, driven as a person drives it: clicks and keys from this
// process into the setup's windows, under a limited token as a user without full rights has. The
// pages are kept as pictures under the build tree (wizard_<page>_<dpi>dpi.bmp).
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <functional>
#include <string>

#include "support/file_bytes.h"
#include "support/installation.h"
#include "support/machine_snapshot.h"
#include "support/person_input.h"
#include "support/process_runner.h"
#include "support/screen_picture.h"
#include "support/utf8_text.h"

namespace {

constexpr int next_id = 1002;
constexpr int accept_id = 1012;
constexpr int for_everyone_id = 1016;
constexpr int for_myself_id = 1017;
constexpr int location_id = 1005;  // also the progress page's view: only one page is shown at a time

bool wait_until(const std::function<bool()>& condition, DWORD limit_ms = 30000)
{
    for (DWORD waited = 0; waited < limit_ms; waited += 100) {
        if (condition()) return true;
        Sleep(100);
    }
    return condition();
}

struct child_search {
    int id;
    HWND found;
};

BOOL CALLBACK find_shown_child(HWND window, LPARAM param)
{
    auto* s = reinterpret_cast<child_search*>(param);
    if (GetDlgCtrlID(window) == s->id && IsWindowVisible(window)) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

// The control `id` of the page on show (or of the frame).
HWND shown_control(HWND frame, int id)
{
    child_search s{id, nullptr};
    EnumChildWindows(frame, find_shown_child, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

BOOL CALLBACK find_wizard(HWND window, LPARAM param)
{
    wchar_t cls[32] = {};
    GetClassNameW(window, cls, 32);
    if (IsWindowVisible(window) && std::wstring(cls) == L"#32770" && GetDlgItem(window, next_id) != nullptr) {
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    return TRUE;
}

HWND wizard_on_screen()
{
    HWND frame = nullptr;
    EnumWindows(find_wizard, reinterpret_cast<LPARAM>(&frame));
    return frame;
}

std::wstring text_of(HWND window)
{
    wchar_t buffer[8192] = {};
    SendMessageW(window, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

std::wstring next_caption(HWND frame) { return text_of(GetDlgItem(frame, next_id)); }

HWND focus_of(HWND frame)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(frame, nullptr), &info);
    return info.hwndFocus;
}

void keep_picture(HWND frame, const std::string& page)
{
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Sleep(300);
    sfc_memory_dc picture;
    EXPECT_TRUE(capture_client(frame, picture) && save_picture(picture, "wizard_" + page)) << page;
}

class wizard_run : public ::testing::Test {
protected:
    void SetUp() override { remove_installations(); }
    void TearDown() override
    {
        if (setup_.hProcess) {
            TerminateProcess(setup_.hProcess, 99);
            CloseHandle(setup_.hProcess);
            CloseHandle(setup_.hThread);
        }
        // The setup that run_limited started outlives it: a wizard still on screen after a failure
        // is ended through its window's process, so that the next test does not find it.
        for (HWND frame = wizard_on_screen(); frame != nullptr; frame = wizard_on_screen()) {
            DWORD id = 0;
            GetWindowThreadProcessId(frame, &id);
            HANDLE left = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
            if (left == nullptr || !TerminateProcess(left, 99) || WaitForSingleObject(left, 10000) != WAIT_OBJECT_0) {
                if (left != nullptr) CloseHandle(left);
                break;
            }
            CloseHandle(left);
        }
        remove_installations();
    }

    // The demo package, started as a user without full rights starts it.
    HWND start_wizard(const std::wstring& arguments = L"")
    {
        std::wstring package = L"\"" + bin_folder() + L"valmox2-setup-demo.exe\"";
        if (!arguments.empty()) package += L" " + arguments;
        if (!start_program(bin_folder() + L"run_limited.exe", package, 0, setup_)) return nullptr;
        HWND frame = nullptr;
        wait_until([&] { return (frame = wizard_on_screen()) != nullptr; });
        if (frame) bring_forward(frame);
        return frame;
    }

    // From the welcome page to the configuration page, the licence accepted on the way.
    void walk_to_configuration(HWND frame, bool keep_pictures)
    {
        if (keep_pictures) keep_picture(frame, "welcome");
        click(GetDlgItem(frame, next_id));
        HWND accept = nullptr;
        ASSERT_TRUE(wait_until([&] { return (accept = shown_control(frame, accept_id)) != nullptr; }));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(frame, next_id))) << "Next before the terms are accepted";
        click(accept);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(frame, next_id))) << "Next once they are";
        if (keep_pictures) keep_picture(frame, "license");
        click(GetDlgItem(frame, next_id));
        ASSERT_TRUE(wait_until([&] { return shown_control(frame, for_myself_id) != nullptr; }));
    }

    DWORD wait_for_end(DWORD limit_ms = 60000)
    {
        run_result r = wait_for(setup_.hProcess, limit_ms);
        CloseHandle(setup_.hProcess);
        CloseHandle(setup_.hThread);
        setup_ = PROCESS_INFORMATION{};
        return r.finished ? r.exit_code : 0xDEAD;
    }

    PROCESS_INFORMATION setup_{};
};

TEST_F(wizard_run, a_person_installs_for_herself_through_every_page_and_starts_the_application)
{
    HWND frame = start_wizard();
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(walk_to_configuration(frame, true));
    EXPECT_EQ(next_caption(frame), L"  I&nstall  ");

    // A typed path gives way to the default of the choice clicked after it.
    HWND location = shown_control(frame, location_id);
    click(location);
    press_keys({VK_CONTROL, 'A'});
    type_text(L"C:\\Typed\\Elsewhere");
    EXPECT_EQ(text_of(location), L"C:\\Typed\\Elsewhere");
    click(shown_control(frame, for_myself_id));
    const std::wstring mine = text_of(location);
    EXPECT_EQ(mine + L"\\", layout_of(false).dir);

    // Blanks alone are no folder: the field shakes, keeps the focus, and the page stays.
    click(location);
    press_keys({VK_CONTROL, 'A'});
    type_text(L"   ");
    click(GetDlgItem(frame, next_id));
    Sleep(300);
    EXPECT_NE(shown_control(frame, for_myself_id), nullptr) << "the page stayed";
    EXPECT_EQ(focus_of(frame), location);

    // Blanks around a folder are not part of it.
    press_keys({VK_CONTROL, 'A'});
    type_text(L"  " + mine + L"  ");
    keep_picture(frame, "config");
    click(GetDlgItem(frame, next_id));

    // The progress page shows the procedure's lines and ends offering to start the application.
    ASSERT_TRUE(wait_until([&] { return next_caption(frame) == L"Ru&n Valmox 2"; }, 60000)) << utf8_of(next_caption(frame));
    const std::wstring lines = text_of(shown_control(frame, location_id));
    EXPECT_NE(lines.find(L"has been successfully installed"), std::wstring::npos) << utf8_of(lines);
    keep_picture(frame, "progress");
    click(GetDlgItem(frame, next_id));
    EXPECT_EQ(wait_for_end(), 0u);

    const install_layout mine_layout = layout_of(false);
    EXPECT_NE(read_file_bytes(mine_layout.dir + L"valmox2.exe"), "<missing>");
    std::string runs;
    wait_until([&] { return (runs = read_file_bytes(mine_layout.dir + L"valmox2-runs.txt")) != "<missing>"; }, 10000);
    EXPECT_EQ(runs, std::string(running_under_wow64() ? "64" : "32") + " limited --foreground\n");
}

TEST_F(wizard_run, cancel_on_the_progress_page_takes_everything_back)
{
    const machine_snapshot before = take_snapshot();
    HWND frame = start_wizard();
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(walk_to_configuration(frame, false));
    click(shown_control(frame, for_myself_id));
    click(GetDlgItem(frame, next_id));
    ASSERT_TRUE(wait_until([&] { return next_caption(frame) == L"Ca&ncel"; }));
    click(GetDlgItem(frame, next_id));
    ASSERT_TRUE(wait_until([&] { return next_caption(frame) == L"Exit"; }, 60000));
    const std::wstring lines = text_of(shown_control(frame, location_id));
    EXPECT_NE(lines.find(L"Cancelling ..."), std::wstring::npos) << utf8_of(lines);
    click(GetDlgItem(frame, next_id));
    EXPECT_EQ(wait_for_end(), 250u);
    const machine_snapshot after = take_snapshot();
    for (const std::wstring& difference : snapshot_differences(before, after)) ADD_FAILURE() << utf8_of(difference);
}

// The elevated copy of a wizard that handed its installation over: one progress page, opened where
// the wizard was, and no question.
TEST_F(wizard_run, the_elevated_copy_installs_from_its_settings_file_with_one_page_where_the_wizard_was)
{
    scratch_folder folder(L"vx-settings-file");
    const std::wstring settings = folder.path() + L"\\valmox2-setup-00000000feedf00d.ini";
    std::wstring dir = layout_of(false).dir;
    dir.pop_back();
    const std::string text = "\xEF\xBB\xBF\r\ninstall.as_admin 0\r\ninstall.path " + utf8_of(dir) +
                             "\r\nui.mode 2\r\nui.rect 120 80 700 560\r\n";
    ASSERT_TRUE(write_file_bytes(settings, text));
    ASSERT_TRUE(start_program(bin_folder() + L"valmox2-setup-demo.exe", L"--elevating --install \"" + settings + L"\"", 0,
                              setup_));
    HWND frame = nullptr;
    ASSERT_TRUE(wait_until([&] { return (frame = wizard_on_screen()) != nullptr; }));
    RECT place{};
    GetWindowRect(frame, &place);
    const bool progress_alone = shown_control(frame, for_myself_id) == nullptr && shown_control(frame, accept_id) == nullptr;
    EXPECT_EQ(wait_for_end(), 0u);
    EXPECT_TRUE(progress_alone);
    EXPECT_EQ(place.left, 120);
    EXPECT_EQ(place.top, 80);
    EXPECT_EQ(place.right, 700);
    EXPECT_EQ(place.bottom, 560);
    EXPECT_NE(read_file_bytes(layout_of(false).dir + L"valmox2.exe"), "<missing>");
}

// Without full rights an installation for everyone goes to an elevated copy of the setup, and the
// wizard ends with that copy's exit code. Under Wine "runas" keeps the limited token, so the copy
// refuses with 103; the wizard must say so instead of claiming 250 or 0 for a job it did not do.
TEST_F(wizard_run, a_hand_over_to_the_elevated_copy_ends_with_the_copys_exit_code)
{
    HWND frame = start_wizard();
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(walk_to_configuration(frame, false));
    click(shown_control(frame, for_everyone_id));
    click(GetDlgItem(frame, next_id));
    EXPECT_EQ(wait_for_end(), 103u);
}

BOOL CALLBACK find_browse_box(HWND window, LPARAM param)
{
    wchar_t cls[32] = {};
    GetClassNameW(window, cls, 32);
    // The folder browser: a dialog of its own with an edit field for the path and an OK button.
    if (IsWindowVisible(window) && std::wstring(cls) == L"#32770" && GetDlgItem(window, next_id) == nullptr &&
        FindWindowExW(window, nullptr, L"Edit", nullptr) != nullptr && GetDlgItem(window, IDOK) != nullptr) {
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK find_question(HWND window, LPARAM param)
{
    wchar_t cls[32] = {};
    GetClassNameW(window, cls, 32);
    if (IsWindowVisible(window) && std::wstring(cls) == L"#32770" && GetDlgItem(window, 1172) != nullptr) {
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    return TRUE;
}

// Opens the folder browser and takes what it shows first, the desktop, with OK; answers the
// question that follows for a folder that is not empty and returns its text ("" when none came).
std::wstring browse_and_answer(HWND frame, const wchar_t* answer_button_caption)
{
    click(shown_control(frame, 1001));
    HWND browser = nullptr;
    if (!wait_until([&] { return EnumWindows(find_browse_box, reinterpret_cast<LPARAM>(&browser)), browser != nullptr; }, 10000))
        return L"<no folder browser>";
    bring_forward(browser);
    click(GetDlgItem(browser, IDOK));
    HWND question = nullptr;
    if (!wait_until([&] { return EnumWindows(find_question, reinterpret_cast<LPARAM>(&question)), question != nullptr; }, 5000))
        return L"";
    const std::wstring text = text_of(GetDlgItem(question, 1171));
    bring_forward(question);
    for (int id : {1173, 1174})
        if (text_of(GetDlgItem(question, id)) == answer_button_caption) click(GetDlgItem(question, id));
    return text;
}

TEST_F(wizard_run, browsing_to_a_folder_that_is_not_empty_asks_before_taking_it)
{
    // The desktop holds a file of this test's, so that it is not empty whatever else it holds.
    wchar_t desktop_path[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop_path), S_OK);
    const std::wstring desktop = desktop_path;
    const std::wstring marker = desktop + L"\\vx-browse-marker.txt";
    ASSERT_TRUE(write_file_bytes(marker, "x"));
    struct removed_at_end {
        const std::wstring& path;
        ~removed_at_end() { DeleteFileW(path.c_str()); }
    } marker_goes{marker};
    HWND frame = start_wizard();
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(walk_to_configuration(frame, false));
    click(shown_control(frame, for_myself_id));
    HWND location = shown_control(frame, location_id);
    const std::wstring before = text_of(location);

    const std::wstring asked = browse_and_answer(frame, L"&No");
    EXPECT_EQ(asked, desktop + L" exists and it is not empty.\nWould you still like to place Valmox 2 program files in it?");
    EXPECT_EQ(text_of(location), before) << "No keeps the folder as it was";

    EXPECT_EQ(browse_and_answer(frame, L"&Yes"), asked);
    EXPECT_EQ(text_of(location), desktop);
    bring_forward(frame);
    press_keys({VK_ESCAPE});
    EXPECT_EQ(wait_for_end(), 250u);
}

BOOL CALLBACK find_own_box(HWND window, LPARAM param)
{
    wchar_t cls[32] = {};
    GetClassNameW(window, cls, 32);
    // The program's message box: its text (1171) above the grey band of its buttons (1172).
    if (IsWindowVisible(window) && std::wstring(cls) == L"#32770" && GetDlgItem(window, 1171) != nullptr &&
        GetDlgItem(window, 1172) != nullptr) {
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    return TRUE;
}

HWND own_box_on_screen()
{
    HWND box = nullptr;
    EnumWindows(find_own_box, reinterpret_cast<LPARAM>(&box));
    return box;
}

// Clicks the box's button with this caption; false when it has none.
bool answer_box(HWND box, const std::wstring& caption)
{
    bring_forward(box);
    for (int id : {1173, 1174, 1175}) {
        HWND button = GetDlgItem(box, id);
        if (button != nullptr && IsWindowVisible(button) && text_of(button) == caption) {
            click(button);
            return true;
        }
    }
    return false;
}

// Each kind of folder the rule refuses, typed and taken with Next: the program's message box says
// why, and once it is answered the page stays with the folder as typed and the focus in its box.
// Nothing is created or written meanwhile.
TEST_F(wizard_run, a_refused_folder_is_explained_and_the_page_stays_with_nothing_written)
{
    wchar_t windows_folder[MAX_PATH] = {};
    ASSERT_NE(GetWindowsDirectoryW(windows_folder, MAX_PATH), 0u);
    const std::wstring windows = windows_folder;
    scratch_folder folder(L"vx-wizard-folder");
    const std::wstring a_file = folder / L"a file";
    ASSERT_TRUE(write_file_bytes(a_file, "x"));
    const wchar_t* not_full = L"The folder must be a full path, such as C:\\Valmox 2 or \\\\server\\share\\Valmox 2.";
    const wchar_t* root = L"The folder cannot be the root of a drive or share.";
    const wchar_t* in_windows = L"The folder cannot be the Windows folder or lie inside it.";
    const struct {
        std::wstring typed;
        const wchar_t* reason;
    } cases[] = {
        {L"Valmox 2", not_full},
        {L"\\Valmox 2", not_full},
        {L"C:Valmox 2", not_full},
        {L"C:\\Valmox|2", not_full},
        {L"C:\\", root},
        {L"C:\\Valmox 2\\..", root},
        {L"\\\\server\\share", root},
        {L"\\\\?\\C:\\Valmox 2", L"The folder cannot be given in the \\\\?\\ form."},
        {windows, in_windows},
        {windows + L"\\System32\\Valmox 2", in_windows},
        {L"C:\\Elsewhere\\..\\" + windows.substr(3) + L"\\Valmox 2", in_windows},
        {a_file, L"The folder is an existing file."},
        {L"C:\\" + std::wstring(252, L'v'),
         L"The folder is too long: the installed files would have paths of 260 characters or more."},
    };
    const machine_snapshot before = take_snapshot();
    HWND frame = start_wizard();
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(walk_to_configuration(frame, false));
    HWND location = shown_control(frame, location_id);
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8_of(c.typed));
        bring_forward(frame);
        click(location);
        press_keys({VK_CONTROL, 'A'});
        type_text(c.typed);
        ASSERT_TRUE(wait_until([&] { return text_of(location) == c.typed; }, 10000)) << utf8_of(text_of(location));
        click(GetDlgItem(frame, next_id));
        HWND box = nullptr;
        ASSERT_TRUE(wait_until([&] { return (box = own_box_on_screen()) != nullptr; }, 10000)) << "no message";
        EXPECT_EQ(utf8_of(text_of(GetDlgItem(box, 1171))), utf8_of(c.reason));
        ASSERT_TRUE(answer_box(box, L"OK"));
        ASSERT_TRUE(wait_until([&] { return own_box_on_screen() == nullptr; }, 10000)) << "the message stayed";
        EXPECT_NE(shown_control(frame, for_myself_id), nullptr) << "the page stayed";
        EXPECT_EQ(utf8_of(text_of(location)), utf8_of(c.typed)) << "the folder as typed";
        EXPECT_TRUE(wait_until([&] { return focus_of(frame) == location; }, 5000)) << "the focus in the folder box";
    }
    EXPECT_EQ(read_file_bytes(a_file), "x");
    EXPECT_EQ(GetFileAttributesW((windows + L"\\System32\\Valmox 2").c_str()), INVALID_FILE_ATTRIBUTES);
    for (const std::wstring& difference : snapshot_differences(before, take_snapshot())) ADD_FAILURE() << utf8_of(difference);
    // Esc in the folder box ends the wizard as Esc anywhere else in it does (the box is a
    // multi-line edit box, whose Esc goes to the page).
    bring_forward(frame);
    ASSERT_TRUE(wait_until([&] { return focus_of(frame) == location; }, 5000)) << "the focus in the folder box";
    press_keys({VK_ESCAPE});
    EXPECT_EQ(wait_for_end(), 250u);
}

// --folder fills the folder box; the installation goes there, and its uninstaller takes it all
// away again, the folders the installation created above it included. Started with full rights, as
// an administrator starts it: the choice on the page is the installation for everyone, which keeps
// the folder given.
TEST_F(wizard_run, a_folder_given_on_the_command_line_fills_the_box_and_the_installation_goes_there)
{
    const std::wstring top = L"C:\\Wizard Place";
    const std::wstring place = top + L"\\Valmox";
    ASSERT_EQ(GetFileAttributesW(top.c_str()), INVALID_FILE_ATTRIBUTES) << "left by an earlier run";
    struct removed_at_end {
        std::wstring uninstaller;
        ~removed_at_end()
        {
            if (GetFileAttributesW(uninstaller.c_str()) != INVALID_FILE_ATTRIBUTES)
                (void)run_program(uninstaller, L"/S", 120000);
        }
    } removed{place + L"\\uninstall.exe"};
    const machine_snapshot before = take_snapshot();
    ASSERT_TRUE(start_program(bin_folder() + L"valmox2-setup-demo.exe", L"--folder \"" + place + L"\"", 0, setup_));
    HWND frame = nullptr;
    ASSERT_TRUE(wait_until([&] { return (frame = wizard_on_screen()) != nullptr; }));
    bring_forward(frame);
    ASSERT_NO_FATAL_FAILURE(walk_to_configuration(frame, false));
    EXPECT_EQ(utf8_of(text_of(shown_control(frame, location_id))), utf8_of(place));
    EXPECT_EQ(SendMessageW(shown_control(frame, for_everyone_id), BM_GETCHECK, 0, 0), BST_CHECKED);
    click(GetDlgItem(frame, next_id));
    ASSERT_TRUE(wait_until([&] { return next_caption(frame) == L"Ru&n Valmox 2"; }, 60000)) << utf8_of(next_caption(frame));
    bring_forward(frame);
    press_keys({VK_ESCAPE});
    EXPECT_EQ(wait_for_end(), 0u);
    for (const wchar_t* name : {L"valmox2.exe", L"uninstall.exe", L"uninstall.dat"})
        EXPECT_NE(GetFileAttributesW((place + L"\\" + name).c_str()), INVALID_FILE_ATTRIBUTES) << utf8_of(name);
    EXPECT_EQ(GetFileAttributesW((layout_of(true).dir + L"valmox2.exe").c_str()), INVALID_FILE_ATTRIBUTES)
        << "nothing in the default folder";

    EXPECT_EQ(run_program(place + L"\\uninstall.exe", L"/S", 120000).exit_code, 0u);
    for (const std::wstring& difference : snapshot_differences(before, take_snapshot())) ADD_FAILURE() << utf8_of(difference);
    EXPECT_EQ(GetFileAttributesW(top.c_str()), INVALID_FILE_ATTRIBUTES) << "the folders it created stay";
}

}  // namespace
