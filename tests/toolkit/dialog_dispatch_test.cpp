// Dialogs from real templates, driven from another thread as a user's input arrives: the result
// of a modal dialog and the handlers the dispatch reaches on the way.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "toolkit/dialog_template.h"
#include "toolkit/sfc_controls.h"
#include "toolkit/sfc_dialog.h"
#include "window_test_dialogs.h"
#include "window_test_support.h"

namespace {

// Records each handler call as one letter; OK ends with 11, the Act button with its id.
class trail_dialog : public sfc_dialog {
public:
    // A manual-reset event that starts unsignalled and stays signalled after on_init, so later
    // calls to wait_until_shown return at once.
    trail_dialog() { ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~trail_dialog() override { CloseHandle(ready_); }

    // Blocks, with no limit, until on_init has run on the dialog's thread, then answers the window
    // recorded there.
    HWND wait_until_shown() const
    {
        WaitForSingleObject(ready_, INFINITE);
        return shown_;
    }

    // One letter per handler call, in order: i for init, d for destroy, o for OK, c for command, t
    // for timer.
    std::string trail;
    UINT_PTR timer_id = 0;

protected:
    void on_init() override
    {
        trail += 'i';
        // The window is stored before the event is set, so the waiting thread reads it only after
        // it is written.
        shown_ = get();
        SetEvent(ready_);
    }
    void on_destroy() override { trail += 'd'; }
    void on_ok() override
    {
        trail += 'o';
        // 11 is the result the OK case expects from run_modal.
        end(11);
    }
    void on_command(int id) override
    {
        trail += 'c';
        // Any other command only leaves its letter, and the dialog stays open.
        if (id == IDC_ACT) end(IDC_ACT);
    }
    void on_timer(UINT_PTR id) override
    {
        trail += 't';
        timer_id = id;
    }

private:
    HANDLE ready_;
    HWND shown_ = nullptr;
};

// What the driver thread does to end the modal dialog.
enum class input { click_ok, click_act, escape_key, close_box };

struct modal_case {
    const char* name;
    input action;
    int result;
    const char* trail;
};

// Escape and the close box reach the default on_cancel, which ends the dialog with IDCANCEL.
const modal_case modal_cases[] = {
    {"ok_button", input::click_ok, 11, "itod"},
    {"act_button", input::click_act, IDC_ACT, "itcd"},
    {"escape_key", input::escape_key, IDCANCEL, "itd"},
    {"close_box", input::close_box, IDCANCEL, "itd"},
};

// Posts rather than sends, so each input queues behind the WM_TIMER posted just before it, and the
// modal loop handles them in that order.
void give_input(HWND dialog, input action)
{
    switch (action) {
    case input::click_ok:
        PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        break;
    case input::click_act:
        PostMessageW(GetDlgItem(dialog, IDC_ACT), BM_CLICK, 0, 0);
        break;
    case input::escape_key:
        // The key goes to the edit control, as a person typing in it would; Escape there is
        // expected to still end the dialog through on_cancel.
        PostMessageW(GetDlgItem(dialog, IDC_EDIT), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        PostMessageW(GetDlgItem(dialog, IDC_EDIT), WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001u));
        break;
    case input::close_box:
        PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
}

// Handed to the driver thread by pointer; it lives on the test's stack, which outlives the thread
// because the test waits for it.
struct driver_args {
    trail_dialog* dialog;
    input action;
};

DWORD WINAPI drive_modal(void* arg)
{
    auto* args = static_cast<driver_args*>(arg);
    HWND dialog = args->dialog->wait_until_shown();
    // The timer is posted first, so every expected trail has t right after i and before the ending
    // letters.
    PostMessageW(dialog, WM_TIMER, 7, 0);
    give_input(dialog, args->action);
    return 0;
}

class modal_dialog : public testing::TestWithParam<modal_case> {};

TEST_P(modal_dialog, input_from_another_thread_ends_it_with_its_result)
{
    const modal_case& c = GetParam();
    trail_dialog dialog;
    driver_args args{&dialog, c.action};
    HANDLE driver = CreateThread(nullptr, 0, drive_modal, &args, 0, nullptr);
    ASSERT_NE(driver, nullptr);
    // run_modal runs on the test thread and returns only after the driver's input has ended the
    // dialog.
    int result = dialog.run_modal(DLG_MODAL);
    WaitForSingleObject(driver, INFINITE);
    CloseHandle(driver);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(dialog.trail, c.trail);
    // The timer id shows that the posted WM_TIMER 7 reached on_timer inside the modal loop.
    EXPECT_EQ(dialog.timer_id, 7u);
    EXPECT_TRUE(dialog.destroyed());
    EXPECT_FALSE(IsWindow(dialog.get()));
}

INSTANTIATE_TEST_SUITE_P(inputs, modal_dialog, testing::ValuesIn(modal_cases),
                         [](const testing::TestParamInfo<modal_case>& p) { return std::string(p.param.name); });

TEST(modal_dialog, missing_template_gives_minus_one_and_binds_nothing)
{
    trail_dialog dialog;
    // With no template 999, run_modal is expected to answer -1 and reach no handler.
    EXPECT_EQ(dialog.run_modal(999), -1);
    EXPECT_FALSE(dialog.is_bound());
    EXPECT_EQ(dialog.trail, "");
}

TEST(modeless_dialog, created_bound_and_destroyed)
{
    trail_dialog dialog;
    ASSERT_TRUE(dialog.create_modeless(DLG_HOST, nullptr));
    EXPECT_TRUE(IsWindow(dialog.get()));
    EXPECT_EQ(dialog.trail, "i");
    HWND window = dialog.get();
    // destroy() runs on_destroy, so the trail gains d and the handle kept beforehand no longer
    // names a window.
    dialog.destroy();
    EXPECT_TRUE(dialog.destroyed());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(dialog.trail, "id");
}

TEST(modeless_dialog, missing_template_fails)
{
    trail_dialog dialog;
    EXPECT_FALSE(dialog.create_modeless(999, nullptr));
    EXPECT_FALSE(dialog.is_bound());
}

TEST(modeless_dialog, command_and_timer_from_another_thread_reach_the_handlers)
{
    trail_dialog dialog;
    ASSERT_TRUE(dialog.create_modeless(DLG_HOST, nullptr));
    HWND window = dialog.get();
    LRESULT answer = 1;
    drive_from_other_thread([&] {
        // SendMessageW to another thread's window returns only after that thread has handled the
        // message, so the checks below see each effect.
        SendMessageW(window, WM_TIMER, 9, 0);
        // IDC_LABEL is not IDC_ACT, so on_command only records c and the dialog stays open; the
        // dispatch answers 0.
        answer = SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_LABEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(dialog.trail, "itc");
    EXPECT_EQ(dialog.timer_id, 9u);
    EXPECT_EQ(answer, 0);
}

TEST(modeless_dialog, template_font_replaced_by_the_message_font_unless_switched_off)
{
    struct font_case {
        bool system_font;
        std::wstring expected;
    };
    dialog_font message_font;
    ASSERT_TRUE(read_message_font(message_font));
    ASSERT_NE(message_font.face, L"Segoe UI");  // else the case below could not fail
    // With the system font on, the face must equal the message font read above; with it off, the
    // template's own face, Segoe UI, stays.
    const font_case cases[] = {{true, message_font.face}, {false, L"Segoe UI"}};
    for (const font_case& c : cases) {
        trail_dialog dialog;
        dialog.use_system_font(c.system_font);
        ASSERT_TRUE(dialog.create_modeless(DLG_HOST, nullptr));
        LOGFONTW font{};
        // WM_GETFONT answers the dialog's font handle, and GetObjectW reads its LOGFONTW for the
        // face name.
        ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(dialog.send(WM_GETFONT)), sizeof font, &font), 0);
        EXPECT_EQ(std::wstring(font.lfFaceName), c.expected) << c.system_font;
    }
}

TEST(control_wrappers, bound_views_operate_on_their_controls)
{
    trail_dialog dialog;
    // DLG_MODAL is created modeless here only for its controls.
    ASSERT_TRUE(dialog.create_modeless(DLG_MODAL, nullptr));
    {
        sfc_hcheckbox check;
        check.bind_item(dialog.get(), IDC_CHECK);
        check.set_check(true);
        EXPECT_TRUE(check.checked());
        EXPECT_EQ(IsDlgButtonChecked(dialog.get(), IDC_CHECK), BST_CHECKED);
        check.set_check(false);
        EXPECT_FALSE(check.checked());

        sfc_heditbox edit;
        edit.bind_item(dialog.get(), IDC_EDIT);
        EXPECT_EQ(edit.get_class_name(), L"Edit");
        EXPECT_EQ(edit.get_text(), L"");
        edit.set_text(L"C:\\Program Files\\Valmox 2");
        EXPECT_EQ(edit.get_text(), L"C:\\Program Files\\Valmox 2");
        edit.add_style(ES_READONLY);
        EXPECT_NE(edit.get_style() & ES_READONLY, 0);
        edit.enable(false);
        EXPECT_FALSE(IsWindowEnabled(edit.get()));

        sfc_hstatic label;
        label.bind_item(dialog.get(), IDC_LABEL);
        EXPECT_EQ(label.get_text(), L"Label");
        EXPECT_EQ(label.get_parent(), dialog.get());
        // The rectangle is taken relative to the dialog, so a move by 5, 3 must show as the same
        // shift with the width kept.
        RECT in_dialog = label.window_rect(dialog.get());
        RECT moved{in_dialog.left + 5, in_dialog.top + 3, in_dialog.right + 5, in_dialog.bottom + 3};
        label.move(moved);
        RECT now = label.window_rect(dialog.get());
        EXPECT_EQ(now.left, moved.left);
        EXPECT_EQ(now.top, moved.top);
        EXPECT_EQ(now.right - now.left, in_dialog.right - in_dialog.left);

        sfc_hbutton act;
        act.bind_item(dialog.get(), IDC_ACT);
        EXPECT_EQ(act.get_text(), L"Act");
    }
    // The views are gone; the controls they viewed are not.
    EXPECT_TRUE(IsWindow(GetDlgItem(dialog.get(), IDC_EDIT)));
    EXPECT_TRUE(IsWindow(GetDlgItem(dialog.get(), IDC_LABEL)));
}

}  // namespace
