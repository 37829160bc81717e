// The program's message box under Wine, answered by a second thread with the mouse and keys.
#include <gtest/gtest.h>

#include <vector>

#include "box_session.h"

namespace {

// The text most cases show; short enough that the box keeps its template size, so the geometry
// tests use it as their baseline.
const wchar_t short_text[] = L"Ready.";

// What a person sees of the three button slots and the Close command; its fields are in the same
// order as the braced views in the case table below.
struct set_view {
    std::wstring left, middle, right;  // labels of the visible buttons, empty when hidden
    bool close_greyed = false;
};

// A hidden button reads as an empty label, so a case can say which slots its set leaves unused.
std::wstring visible_label(HWND button) { return IsWindowVisible(button) ? text_of(button) : L""; }

set_view view_of(HWND box)
{
    set_view view;
    view.left = visible_label(control(box, mbc_left));
    view.middle = visible_label(control(box, mbc_middle));
    view.right = visible_label(control(box, mbc_right));
    // GetMenuState gives (UINT)-1 when the system menu has no Close command; that case counts as
    // not greyed, since every bit of -1 is set and MF_GRAYED would otherwise read as present.
    UINT state = GetMenuState(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND);
    view.close_greyed = state != static_cast<UINT>(-1) && (state & MF_GRAYED) != 0;
    return view;
}

// Two-button sets put their first answer in the middle slot and leave the left one empty; only
// Yes/No greys Close, which matches it having no way out.
TEST(message_box, each_button_set_shows_its_buttons_and_answers_the_one_clicked)
{
    const struct {
        unsigned set;
        set_view view;
        int button;
        int answer;
    } cases[] = {
        {mb_ok, {L"", L"", L"OK", false}, mbc_right, answer_ok},
        {mb_ok_cancel, {L"", L"OK", L"Cancel", false}, mbc_middle, answer_ok},
        {mb_ok_cancel, {L"", L"OK", L"Cancel", false}, mbc_right, answer_cancel},
        {mb_yes_no, {L"", L"&Yes", L"&No", true}, mbc_middle, answer_yes},
        {mb_yes_no, {L"", L"&Yes", L"&No", true}, mbc_right, answer_no},
        {mb_yes_no_cancel, {L"&Yes", L"&No", L"Cancel", false}, mbc_left, answer_yes},
        {mb_yes_no_cancel, {L"&Yes", L"&No", L"Cancel", false}, mbc_middle, answer_no},
        {mb_yes_no_cancel, {L"&Yes", L"&No", L"Cancel", false}, mbc_right, answer_cancel},
    };
    // Each case shows a box of its own; the lambda runs on the person's thread, and seen and title
    // are read here only after show_box has waited for that thread to end.
    for (const auto& c : cases) {
        set_view seen;
        std::wstring title;
        box_result r = show_box(short_text, c.set | mb_icon_question, 0, [&](HWND box) {
            seen = view_of(box);
            title = text_of(box);
            click(control(box, c.button));
        });
        // ASSERT ends the test at the first box that never appeared, as the checks that follow
        // would only repeat that failure.
        ASSERT_TRUE(r.found) << c.set;
        EXPECT_FALSE(r.left_open) << c.set << " button " << c.button;
        EXPECT_EQ(r.answer, c.answer) << c.set << " button " << c.button;
        EXPECT_EQ(title, L"Valmox 2 Setup");
        EXPECT_EQ(seen.left, c.view.left) << c.set;
        EXPECT_EQ(seen.middle, c.view.middle) << c.set;
        EXPECT_EQ(seen.right, c.view.right) << c.set;
        EXPECT_EQ(seen.close_greyed, c.view.close_greyed) << c.set;
    }
}

// Esc and Alt+F4 (what the close box does) give the set's way out. Yes/No has none: the box is
// still there for the No that follows, which would otherwise click on nothing.
TEST(message_box, esc_and_the_close_box_answer_per_set_and_yes_no_offers_no_way_out)
{
    const struct {
        unsigned set;
        // The answer that Esc and Alt+F4 are expected to give.
        int way_out;  // 0: none
    } cases[] = {{mb_ok, answer_ok}, {mb_ok_cancel, answer_cancel}, {mb_yes_no, 0}, {mb_yes_no_cancel, answer_cancel}};
    for (const auto& c : cases) {
        // Alt+F4 is pressed as VK_MENU with VK_F4; keys.back() tells the two presses apart in
        // failure messages (27 for Esc, 115 for F4).
        for (const std::vector<WORD>& keys : {std::vector<WORD>{VK_ESCAPE}, std::vector<WORD>{VK_MENU, VK_F4}}) {
            box_result r = show_box(short_text, c.set, 0, [&](HWND box) {
                EXPECT_TRUE(press_keys_in(box, 0, keys));
                // The right button of Yes/No is No, so a box that ignored the key still ends with
                // answer_no, the answer expected below for way_out 0.
                if (c.way_out == 0) click(control(box, mbc_right));
            });
            ASSERT_TRUE(r.found);
            EXPECT_FALSE(r.left_open) << "set " << c.set << " key " << keys.back();
            EXPECT_EQ(r.answer, c.way_out == 0 ? answer_no : c.way_out) << "set " << c.set << " key " << keys.back();
        }
    }
}

// press_keys_in waits for the focus on the default button before pressing, so a box whose focus
// settles elsewhere fails the expectation with no key pressed.
TEST(message_box, enter_answers_the_default_button)
{
    // Enter goes in once the focus is on the default button: it has to get there by itself.
    const struct {
        unsigned flags;
        int default_button;
        int answer;
    } cases[] = {
        {mb_ok, mbc_right, answer_ok},  // OK is the default of its set without being named
        {mb_ok_cancel | mb_default_second, mbc_right, answer_cancel},
        {mb_yes_no | mb_default_first, mbc_middle, answer_yes},
        {mb_yes_no | mb_default_second, mbc_right, answer_no},
        // Brought to the front, the default keeps the focus.
        {mb_yes_no | mb_default_second | mb_to_front, mbc_right, answer_no},
        {mb_yes_no_cancel | mb_default_third, mbc_right, answer_cancel},
    };
    for (const auto& c : cases) {
        box_result r = show_box(short_text, c.flags, 0, [&](HWND box) {
            // The flags print in hex, where each combined flag shows as a bit of its own.
            EXPECT_TRUE(press_keys_in(box, c.default_button, {VK_RETURN})) << "focus not on the default " << std::hex << c.flags;
        });
        EXPECT_FALSE(r.left_open) << std::hex << c.flags;
        EXPECT_EQ(r.answer, c.answer) << std::hex << c.flags;
    }
}

// A box given a time limit ends itself with its default answer when nobody answers, and with the
// set's way out when it has no default; Yes/No without a default has no answer to give and waits.
TEST(message_box, a_box_with_a_time_limit_gives_its_default_answer_when_nobody_answers)
{
    // Long enough to tell a time-limit ending from an immediate one, well under the person
    // thread's five-second fallback.
    const unsigned limit_ms = 500;
    const struct {
        unsigned flags;
        int answer;  // 0: the box waits for a person
    } cases[] = {
        {mb_ok, answer_ok},
        {mb_ok_cancel | mb_default_first, answer_ok},
        {mb_ok_cancel, answer_cancel},
        {mb_yes_no | mb_default_first, answer_yes},
        {mb_yes_no | mb_default_second, answer_no},
        {mb_yes_no_cancel | mb_default_second, answer_no},
        {mb_yes_no_cancel, answer_cancel},
        {mb_yes_no, 0},
    };
    for (const auto& c : cases) {
        const DWORD start = GetTickCount();
        // The empty act answers nothing: the box ends either by its own limit or by the person
        // thread's fallback clicks, which set left_open.
        box_result r = show_box(short_text, c.flags, 0, [](HWND) {}, limit_ms);
        const DWORD took = GetTickCount() - start;
        ASSERT_TRUE(r.found) << std::hex << c.flags;
        // left_open is expected exactly when the box has no answer of its own to give.
        EXPECT_EQ(r.left_open, c.answer == 0) << std::hex << c.flags;
        if (c.answer == 0) continue;  // ended by the session, with whatever it clicked
        EXPECT_EQ(r.answer, c.answer) << std::hex << c.flags;
        // Allows 20 ms for the coarse steps of GetTickCount: a box ending after 485 ms passes, one
        // ending after 470 ms fails.
        EXPECT_GE(took, limit_ms - 20) << std::hex << c.flags << ": ended before its time";
    }
}

// The remember box and which buttons are enabled, read while the box is open.
struct remember_view {
    bool shown = false;
    std::wstring label;
    bool left = false, middle = false, right = false;  // enabled
};

remember_view remember_state(HWND box)
{
    remember_view v;
    v.shown = IsWindowVisible(control(box, mbc_remember)) != FALSE;
    v.label = text_of(control(box, mbc_remember));
    v.left = IsWindowEnabled(control(box, mbc_left)) != FALSE;
    v.middle = IsWindowEnabled(control(box, mbc_middle)) != FALSE;
    v.right = IsWindowEnabled(control(box, mbc_right)) != FALSE;
    return v;
}

// Ticking leaves only the remembered answer's button enabled: first remembers OK (middle) and
// disables Cancel (right); second on Yes/No keeps No (right) and disables Yes (middle).
TEST(message_box, ticking_remember_leaves_only_the_remembered_answer_and_returns_its_option)
{
    remember_view ticked;
    box_result r = show_box(short_text, mb_ok_cancel, mb_remember_first, [&](HWND box) {
        click(control(box, mbc_remember));
        ticked = remember_state(box);
        click(control(box, mbc_middle));
    });
    EXPECT_TRUE(ticked.shown);
    EXPECT_EQ(ticked.label, L"  &Don't ask again");
    EXPECT_TRUE(ticked.middle);   // OK
    EXPECT_FALSE(ticked.right);   // Cancel
    EXPECT_FALSE(r.left_open);
    EXPECT_EQ(r.answer, answer_ok);
    EXPECT_EQ(r.option, unsigned(mb_remember_first));

    r = show_box(short_text, mb_yes_no, mb_remember_second, [&](HWND box) {
        click(control(box, mbc_remember));
        ticked = remember_state(box);
        click(control(box, mbc_right));
    });
    EXPECT_FALSE(ticked.middle);  // Yes
    EXPECT_TRUE(ticked.right);    // No
    EXPECT_FALSE(r.left_open);
    EXPECT_EQ(r.answer, answer_no);
    EXPECT_EQ(r.option, unsigned(mb_remember_second));

    // The option may also arrive in the flags.
    r = show_box(short_text, mb_ok | mb_remember_first, 0, [&](HWND box) {
        // Read before ticking, so only the label is checked here; with the option in the flags the
        // label says "prompt" rather than "ask".
        ticked = remember_state(box);
        click(control(box, mbc_remember));
        click(control(box, mbc_right));
    });
    EXPECT_EQ(ticked.label, L"  &Don't prompt again");
    EXPECT_FALSE(r.left_open);
    EXPECT_EQ(r.answer, answer_ok);
    EXPECT_EQ(r.option, unsigned(mb_remember_first));
}

TEST(message_box, unticking_remember_enables_every_button_again_and_returns_no_option)
{
    remember_view unticked;
    // Two clicks tick and then untick; the box must then enable every button again and hand back
    // option 0.
    box_result r = show_box(short_text, mb_ok_cancel, mb_remember_first, [&](HWND box) {
        click(control(box, mbc_remember));
        click(control(box, mbc_remember));
        unticked = remember_state(box);
        click(control(box, mbc_right));
    });
    EXPECT_TRUE(unticked.middle);
    EXPECT_TRUE(unticked.right);
    EXPECT_FALSE(r.left_open);
    EXPECT_EQ(r.answer, answer_cancel);
    EXPECT_EQ(r.option, 0u);
}

TEST(message_box, remember_is_not_offered_without_an_option_or_with_yes_no_cancel)
{
    // One box without any option, one with the option in the flags but a three-button set; each is
    // ended with its right button (Cancel).
    for (unsigned flags : {unsigned(mb_ok_cancel), unsigned(mb_yes_no_cancel | mb_remember_first)}) {
        remember_view v;
        box_result r = show_box(short_text, flags, 0, [&](HWND box) {
            v = remember_state(box);
            click(control(box, mbc_right));
        });
        EXPECT_FALSE(v.shown) << std::hex << flags;
        EXPECT_EQ(r.option, 0u) << std::hex << flags;
    }
}

// Leaving a ticked box by Esc answers Cancel, which is not the remembered OK: nothing to remember.
TEST(message_box, esc_from_a_ticked_box_remembers_nothing)
{
    // After the click the focus is on the remember box, so the Esc is pressed only once it is
    // there.
    box_result r = show_box(short_text, mb_ok_cancel, mb_remember_first, [&](HWND box) {
        click(control(box, mbc_remember));
        EXPECT_TRUE(press_keys_in(box, mbc_remember, {VK_ESCAPE}));
    });
    EXPECT_FALSE(r.left_open);
    EXPECT_EQ(r.answer, answer_cancel);
    EXPECT_EQ(r.option, 0u);
}

// Where the box and its controls end up, compared between a short and a long text; frame is in
// screen coordinates and the rest in the box's client coordinates.
struct box_geometry {
    RECT frame{};      // screen
    RECT text{};       // client
    RECT right{};      // client
    RECT remember{};   // client
    RECT template_text{};  // the text control as the template places it, in pixels
    LONG text_style = 0;
};

box_geometry geometry_of(HWND box)
{
    box_geometry g;
    GetWindowRect(box, &g.frame);
    g.text = place_of(box, control(box, mbc_text));
    g.right = place_of(box, control(box, mbc_right));
    g.remember = place_of(box, control(box, mbc_remember));
    // The text control's template rectangle, 168 by 16 dialog units from (44, 11), in pixels:
    // MapDialogRect multiplies x by the horizontal base unit over 4 and y by the vertical one over
    // 8.
    g.template_text = dialog_units(box, RECT{44, 11, 44 + 168, 11 + 16});
    g.text_style = GetWindowLongW(control(box, mbc_text), GWL_STYLE);
    return g;
}

box_geometry geometry_for(const std::wstring& text)
{
    box_geometry g;
    // Always an OK box with the information icon, so differences come from the text alone.
    box_result r = show_box(text, mb_ok | mb_icon_information, 0, [&](HWND box) {
        g = geometry_of(box);
        click(control(box, mbc_right));
    });
    EXPECT_TRUE(r.found);
    return g;
}

int width(const RECT& r) { return r.right - r.left; }
int height(const RECT& r) { return r.bottom - r.top; }
// Integer halves truncate, so centres may differ by one pixel; the checks allow for that with
// EXPECT_NEAR.
int centre_x(const RECT& r) { return (r.left + r.right) / 2; }
int centre_y(const RECT& r) { return (r.top + r.bottom) / 2; }

TEST(message_box, a_short_text_keeps_the_template_size_and_sits_level_with_the_icon)
{
    box_geometry g = geometry_for(short_text);
    EXPECT_EQ(width(g.text), width(g.template_text));
    EXPECT_EQ(height(g.text), height(g.template_text));
    // SS_CENTERIMAGE centres a single line vertically in the static control, which keeps short
    // text level with the icon.
    EXPECT_TRUE(g.text_style & SS_CENTERIMAGE);
}

TEST(message_box, a_long_line_widens_the_box_by_up_to_a_quarter_about_its_centre_and_wraps)
{
    box_geometry plain = geometry_for(short_text);
    std::wstring line;
    while (line.size() < 300) line += L"The backup folder could not be reached. ";
    box_geometry grown = geometry_for(line);
    int dx = width(grown.frame) - width(plain.frame);
    int dy = height(grown.frame) - height(plain.frame);
    EXPECT_GT(dx, 0);
    // A single long line may widen the box by at most a quarter of the template text width before
    // it must wrap.
    EXPECT_LE(dx, width(plain.text) / 4);
    EXPECT_GT(dy, 0);
    // Growth about the centre: each side moves by about half of dx.
    EXPECT_NEAR(centre_x(grown.frame), centre_x(plain.frame), 1);
    EXPECT_NEAR(centre_y(grown.frame), centre_y(plain.frame), 1);
    // The text control and everything below it follow: the buttons to the corner, the remember box down.
    EXPECT_EQ(width(grown.text), width(plain.text) + dx);
    EXPECT_EQ(height(grown.text), height(plain.text) + dy);
    EXPECT_EQ(grown.right.left, plain.right.left + dx);
    EXPECT_EQ(grown.right.top, plain.right.top + dy);
    EXPECT_EQ(grown.remember.top, plain.remember.top + dy);
    EXPECT_FALSE(grown.text_style & SS_CENTERIMAGE);
}

TEST(message_box, a_text_with_line_breaks_may_grow_up_to_three_quarters_of_the_screen)
{
    box_geometry plain = geometry_for(short_text);
    std::wstring text;
    // Four lines of eight sentences, each 320 characters ending in a line break; these lines may
    // widen the box past the quarter limit.
    for (int line = 0; line < 4; ++line) {
        for (int words = 0; words < 8; ++words) text += L"The backup folder could not be reached. ";
        text += L"\n";
    }
    box_geometry grown = geometry_for(text);
    int dx = width(grown.frame) - width(plain.frame);
    EXPECT_GT(dx, width(plain.text) / 4);
    // SM_CXFULLSCREEN is the client width of a full-screen window; three quarters of it caps the
    // text width.
    EXPECT_LE(width(grown.text), GetSystemMetrics(SM_CXFULLSCREEN) * 3 / 4);
    // Four lines of text must be more than twice the height of the single-line template text.
    EXPECT_GT(height(grown.text), 4 * height(plain.text) / 2);
    EXPECT_NEAR(centre_x(grown.frame), centre_x(plain.frame), 1);
}

TEST(message_box, without_an_icon_the_text_takes_the_icons_place)
{
    box_geometry g;
    bool icon_shown = true;
    RECT icon_template{};
    box_result r = show_box(short_text, mb_ok, 0, [&](HWND box) {
        g = geometry_of(box);
        icon_shown = IsWindowVisible(control(box, mbc_icon)) != FALSE;
        // The icon's template place, 20 by 20 dialog units from (12, 9), converted the same way as
        // the text rectangle.
        icon_template = dialog_units(box, RECT{12, 9, 32, 29});
        click(control(box, mbc_right));
    });
    ASSERT_TRUE(r.found);
    EXPECT_FALSE(icon_shown);
    EXPECT_EQ(g.text.left, icon_template.left);
}

TEST(message_box, a_system_icon_takes_its_own_size_centred_where_the_template_puts_it)
{
    RECT icon{}, icon_template{};
    box_result r = show_box(short_text, mb_ok | mb_icon_warning, 0, [&](HWND box) {
        icon = place_of(box, control(box, mbc_icon));
        icon_template = dialog_units(box, RECT{12, 9, 32, 29});
        click(control(box, mbc_right));
    });
    ASSERT_TRUE(r.found);
    EXPECT_EQ(width(icon), GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(height(icon), GetSystemMetrics(SM_CYICON));
    // The system icon keeps its own size, but its centre stays within a pixel of the template's 20
    // by 20 unit square.
    EXPECT_NEAR(centre_x(icon), centre_x(icon_template), 1);
    EXPECT_NEAR(centre_y(icon), centre_y(icon_template), 1);
}

std::wstring clipboard_text()
{
    std::wstring text;
    // A marker no box text equals, so a busy clipboard fails the comparison instead of reading as
    // empty.
    if (!OpenClipboard(nullptr)) return L"<clipboard busy>";
    // The text is copied out before GlobalUnlock; the handle stays the clipboard's and is not
    // freed here.
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void empty_clipboard()
{
    // When the clipboard is busy nothing is emptied, and an older text may then show up in the
    // next read.
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    CloseClipboard();
}

TEST(message_box, the_copy_keys_put_exactly_the_text_on_the_clipboard)
{
    // The blank line and the digits check that line breaks and text are copied exactly, with
    // nothing added.
    const std::wstring text = L"Failed to extract license.rtf\n\nFile digest is 0123456789ABCDEF";
    std::wstring after_ctrl_c, after_ctrl_insert;
    // The clipboard is emptied before each press, so each read shows only what that key
    // combination copied.
    box_result r = show_box(text, mb_ok_cancel | mb_icon_error | mb_copy_keys, 0, [&](HWND box) {
        empty_clipboard();
        EXPECT_TRUE(press_keys_in(box, 0, {VK_CONTROL, 'C'}));
        after_ctrl_c = clipboard_text();
        empty_clipboard();
        EXPECT_TRUE(press_keys_in(box, 0, {VK_CONTROL, VK_INSERT}));
        after_ctrl_insert = clipboard_text();
        click(control(box, mbc_middle));
    });
    EXPECT_EQ(after_ctrl_c, text);
    EXPECT_EQ(after_ctrl_insert, text);
    EXPECT_FALSE(r.left_open);
    EXPECT_EQ(r.answer, answer_ok);
}

TEST(message_box, without_the_copy_flag_ctrl_c_copies_nothing)
{
    std::wstring after;
    // Without mb_copy_keys, Ctrl+C must leave the freshly emptied clipboard empty.
    show_box(L"Not to be copied", mb_ok, 0, [&](HWND box) {
        empty_clipboard();
        EXPECT_TRUE(press_keys_in(box, 0, {VK_CONTROL, 'C'}));
        after = clipboard_text();
        click(control(box, mbc_right));
    });
    EXPECT_EQ(after, L"");
}

}  // namespace
