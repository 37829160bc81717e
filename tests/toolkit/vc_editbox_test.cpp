// The vertically centred edit box: the client area shrinks to one line with the excess split
// into strips above (half, rounded down) and below, the strips painted in the field's colour,
// and nothing changes when the line fills the box. Sizes are pixels at 96 dpi.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "controls_test_support.h"
#include "drawing_test_support.h"
#include "toolkit/text_measure.h"
#include "toolkit/xfc_vc_editbox.h"

namespace {

// The line height measured independently of the control: the same text in the edit's font on a
// screen context of its own.
int reference_line_height(HWND edit)
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(screen, L"j|^_qp\u00A8\u00AF", 8, &size);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return size.cy;
}

// The frame of a plain edit of the same style: the client's offset in the window and the total
// height the frame takes.
struct frame {
    int left, top, height;
};

frame frame_of(HWND edit)
{
    RECT window{};
    GetWindowRect(edit, &window);
    POINT origin{0, 0};
    ClientToScreen(edit, &origin);
    RECT client{};
    GetClientRect(edit, &client);
    return {origin.x - window.left, origin.y - window.top, (window.bottom - window.top) - client.bottom};
}

struct strip_case {
    const char* name;
    int excess;  // client height without strips minus the line height
    int top, bottom;
};

const strip_case strip_cases[] = {
    {"line_higher_than_client", -3, 0, 0},
    {"line_as_high_as_client", 0, 0, 0},
    {"one_pixel_goes_below", 1, 0, 1},
    {"two_pixels_split", 2, 1, 1},
    {"odd_excess_more_below", 7, 3, 4},
    {"ten_pixels", 10, 5, 5},
};

class vc_editbox_strips : public ::testing::TestWithParam<strip_case> {};

TEST_P(vc_editbox_strips, client_is_one_line_between_the_strips)
{
    const strip_case& c = GetParam();
    ASSERT_EQ(screen_dpi(), 96);
    controls_host dialog;
    ASSERT_TRUE(dialog.create_modeless(DLG_CONTROLS, nullptr));
    const HWND plain = dialog.item(IDC_PLAIN_EDIT);
    const frame f = frame_of(plain);
    const int line = reference_line_height(plain);
    const int window_height = f.height + line + c.excess;
    const int width = 150;

    xfc_vc_editbox edit;
    edit.attach_to_item(dialog.get(), IDC_LOCATION);
    SetWindowPos(edit.get(), nullptr, 0, 0, width, window_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    RECT client = edit.client_rect();
    const int expected_client = c.excess > 0 ? line : line + c.excess;
    EXPECT_EQ(client.bottom, expected_client);
    POINT origin{0, 0};
    ClientToScreen(edit.get(), &origin);
    const RECT window = edit.window_rect();
    EXPECT_EQ(origin.y - window.top, f.top + c.top);
    EXPECT_EQ(edit.left_border(), f.left);

    const RECT top = edit.top_strip();
    const RECT bottom = edit.bottom_strip();
    EXPECT_EQ(top.bottom - top.top, c.top);
    EXPECT_EQ(bottom.bottom - bottom.top, c.bottom);
    if (c.top > 0) {
        EXPECT_EQ(top.top, f.top);
        EXPECT_EQ(top.left, f.left);
    }
    if (c.bottom > 0) {
        EXPECT_EQ(bottom.top, f.top + c.top + line);
        EXPECT_EQ(bottom.right - bottom.left, client.right);
    }
}

INSTANTIATE_TEST_SUITE_P(heights, vc_editbox_strips, ::testing::ValuesIn(strip_cases),
                         [](const ::testing::TestParamInfo<strip_case>& p) { return std::string(p.param.name); });

struct colour_case {
    const char* name;
    bool disabled;
    bool read_only;
    int sys_colour;
};

const colour_case colour_cases[] = {
    {"enabled", false, false, COLOR_WINDOW},
    {"disabled", true, false, COLOR_BTNFACE},
    {"read_only", false, true, COLOR_BTNFACE},
};

class vc_editbox_colour : public ::testing::TestWithParam<colour_case> {};

TEST_P(vc_editbox_colour, strips_painted_in_the_fields_colour)
{
    const colour_case& c = GetParam();
    ASSERT_NE(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNFACE));  // else the cases prove nothing
    controls_host dialog;
    ASSERT_TRUE(dialog.create_modeless(DLG_CONTROLS, nullptr));
    const HWND plain = dialog.item(IDC_PLAIN_EDIT);
    const frame f = frame_of(plain);
    const int line = reference_line_height(plain);
    xfc_vc_editbox edit;
    edit.attach_to_item(dialog.get(), IDC_LOCATION);
    SetWindowPos(edit.get(), nullptr, 0, 0, 150, f.height + line + 10, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    edit.set_text(L"C:\\Program Files\\Valmox 2");
    if (c.disabled)
        edit.enable(false);
    if (c.read_only)
        edit.send(EM_SETREADONLY, TRUE);
    // A frame repaint request from another thread, as an uncovering window would cause.
    drive_from_other_thread([&] {
        RedrawWindow(edit.get(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    });
    pump_pending();
    const COLORREF want = GetSysColor(c.sys_colour);
    HDC dc = GetWindowDC(edit.get());
    const RECT strips[] = {edit.top_strip(), edit.bottom_strip()};
    for (const RECT& strip : strips) {
        ASSERT_FALSE(IsRectEmpty(&strip));
        const POINT probes[] = {{strip.left, strip.top}, {strip.right - 1, strip.bottom - 1},
                                {(strip.left + strip.right) / 2, (strip.top + strip.bottom) / 2}};
        for (const POINT& p : probes)
            EXPECT_TRUE(near_colour(GetPixel(dc, p.x, p.y), want, 0)) << p.x << ", " << p.y;
    }
    ReleaseDC(edit.get(), dc);
}

INSTANTIATE_TEST_SUITE_P(states, vc_editbox_colour, ::testing::ValuesIn(colour_cases),
                         [](const ::testing::TestParamInfo<colour_case>& p) { return std::string(p.param.name); });

// A dialog that counts one message, as the owner of an Enter notification would.
class enter_listener : public sfc_dialog {
public:
    static constexpr UINT enter_message = WM_APP + 7;
    int heard = 0;

protected:
    bool on_message(sfc_message& message) override
    {
        if (message.msg == enter_message) {
            ++heard;
            return true;
        }
        return sfc_dialog::on_message(message);
    }
};

// Types Enter from a second thread while this thread runs the dialog's messages through the
// dialog manager, which is what asks the focused control about the key.
void press_enter_in(HWND dialog)
{
    struct typist {
        static DWORD WINAPI run(void*)
        {
            INPUT keys[2] = {};
            keys[0].type = keys[1].type = INPUT_KEYBOARD;
            keys[0].ki.wVk = keys[1].ki.wVk = VK_RETURN;
            keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
            SendInput(2, keys, sizeof(INPUT));
            return 0;
        }
    };
    HANDLE thread = CreateThread(nullptr, 0, typist::run, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    MSG msg;
    DWORD until = GetTickCount() + 500;
    while (GetTickCount() < until) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (IsDialogMessageW(dialog, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

TEST(vc_editbox, enter_posts_the_chosen_message_to_its_target_once)
{
    for (bool chosen : {true, false}) {
        enter_listener dialog;
        ASSERT_TRUE(dialog.create_modeless(DLG_CONTROLS, nullptr));
        xfc_vc_editbox edit;
        edit.attach_to_item(dialog.get(), IDC_LOCATION);
        if (chosen) edit.notify_enter(dialog.get(), enter_listener::enter_message);
        focus_field(dialog.get(), edit.get());
        press_enter_in(dialog.get());
        EXPECT_EQ(dialog.heard, chosen ? 1 : 0) << (chosen ? "with a target" : "without one");
    }
}

}  // namespace
