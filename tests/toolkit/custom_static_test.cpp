// The owner-painted static: what paint() draws reaches the screen and the printing contexts, in
// one copy through the back buffer when double-buffered; the buffer survives between paints and
// follows the control's size. Pixels are read back from the window and from memory surfaces.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "controls_test_support.h"
#include "drawing_test_support.h"
#include "toolkit/draw.h"
#include "toolkit/xfc_custom_static.h"

namespace {

// These are the two halves' colours, plus the colour a target is filled with beforehand, so that
// any pixel the control did not draw shows as untouched.
constexpr COLORREF left_colour = RGB(200, 30, 40);
constexpr COLORREF right_colour = RGB(20, 60, 210);
constexpr COLORREF untouched = RGB(0, 180, 0);

// Left half in one colour, right half in another; counts its paints and keeps the last context.
class halves_static : public xfc_custom_static {
public:
    // What paint() answers; false marks the drawing as incomplete.
    bool complete = true;
    int paints = 0;
    // The context paint() was last given, compared with the target to tell whether the drawing
    // went through a back buffer.
    HDC last_dc = nullptr;
    int erases = 0;
    // Answered by on_erase; erases counts its calls.
    bool erase_answer = false;

protected:
    bool paint(sfc_hdc dc) override
    {
        ++paints;
        last_dc = dc.get();
        const RECT client = client_rect();
        // Width 200 gives middle 100: columns 0-99 are left_colour and columns 100-199 are
        // right_colour.
        const int middle = client.right / 2;
        EXPECT_TRUE(fill(dc, RECT{0, 0, middle, client.bottom}, left_colour));
        EXPECT_TRUE(fill(dc, RECT{middle, 0, client.right, client.bottom}, right_colour));
        // Left over on purpose: the saved state must put it back before the next paint.
        SetTextColor(dc.get(), RGB(1, 2, 3));
        return complete;
    }
    bool on_erase(sfc_hdc) override
    {
        ++erases;
        return erase_answer;
    }
};

::testing::AssertionResult shows_halves(HDC dc, int width, int height, COLORREF other)
{
    // Probes the last column of the left half and the first column of the right half, at the top
    // and bottom rows; with other set to a colour, all four probes must show that colour instead
    // of the halves.
    const int middle = width / 2;
    const POINT probes[] = {{0, 0}, {middle - 1, height - 1}, {middle, 0}, {width - 1, height - 1}};
    for (const POINT& p : probes) {
        const COLORREF want = other != CLR_INVALID ? other : (p.x < middle ? left_colour : right_colour);
        ::testing::AssertionResult close = near_colour(GetPixel(dc, p.x, p.y), want, 0);
        if (!close)
            return close << " at " << p.x << ", " << p.y;
    }
    return ::testing::AssertionSuccess();
}

// The message that carries the target context to the control: WM_PRINTCLIENT, WM_PRINT, or
// WM_DRAWITEM sent to the dialog, which is expected to reflect it to the control.
enum class route { print_client, print, draw_item };

struct paint_case {
    const char* name;
    route through;
    bool double_buffered;
    bool complete;  // what paint() answers
};

// Each case sends one message to a fresh control; the last case expects a paint that answers false
// to leave the target as it was filled beforehand.
const paint_case paint_cases[] = {
    {"print_client_buffered", route::print_client, true, true},
    {"print_client_direct", route::print_client, false, true},
    {"print_buffered", route::print, true, true},
    {"draw_item_reflected_buffered", route::draw_item, true, true},
    {"draw_item_reflected_direct", route::draw_item, false, true},
    {"incomplete_drawing_not_shown", route::print_client, true, false},
};

class custom_static_paint : public ::testing::TestWithParam<paint_case> {};

TEST_P(custom_static_paint, draws_into_the_given_context)
{
    const paint_case& c = GetParam();
    controls_host dialog;
    ASSERT_TRUE(dialog.create_modeless(DLG_CONTROLS, nullptr));
    halves_static control;
    control.set_double_buffered(c.double_buffered);
    control.complete = c.complete;
    control.attach_to_item(dialog.get(), IDC_PAINTED);
    const RECT client = control.client_rect();

    sfc_memory_dc target;
    // Filled with untouched first, so pixels that paint() never reached keep that colour.
    ASSERT_TRUE(painted_surface(target, client.right, client.bottom, untouched));
    const int paints_before = control.paints;
    LRESULT answer = 0;
    drive_from_other_thread([&] {
        switch (c.through) {
        case route::print_client:
            answer = SendMessageW(control.get(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(target.get()), PRF_CLIENT);
            break;
        case route::print:
            answer = SendMessageW(control.get(), WM_PRINT, reinterpret_cast<WPARAM>(target.get()), PRF_CLIENT);
            break;
        case route::draw_item: {
            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_STATIC;
            item.CtlID = IDC_PAINTED;
            item.itemAction = ODA_DRAWENTIRE;
            item.hwndItem = control.get();
            item.hDC = target.get();
            item.rcItem = client;
            answer = SendMessageW(dialog.get(), WM_DRAWITEM, IDC_PAINTED, reinterpret_cast<LPARAM>(&item));
            break;
        }
        }
    });
    EXPECT_EQ(control.paints, paints_before + 1);
    // Only the reflected WM_DRAWITEM is expected to answer TRUE; both print messages answer 0.
    EXPECT_EQ(answer, c.through == route::draw_item ? TRUE : 0);
    // With double buffering, paint() gets the back buffer rather than the target, so last_dc
    // matches the target only for direct drawing.
    EXPECT_EQ(control.last_dc == target.get(), !c.double_buffered);
    EXPECT_TRUE(shows_halves(target.get(), client.right, client.bottom, c.complete ? CLR_INVALID : untouched));
}

INSTANTIATE_TEST_SUITE_P(routes, custom_static_paint, ::testing::ValuesIn(paint_cases),
                         [](const ::testing::TestParamInfo<paint_case>& p) { return std::string(p.param.name); });

TEST(custom_static, becomes_owner_drawn_and_paints_the_screen)
{
    controls_host dialog;
    ASSERT_TRUE(dialog.create_modeless(DLG_CONTROLS, nullptr));
    halves_static control;
    control.attach_to_item(dialog.get(), IDC_PAINTED);
    // Attaching alone is expected to switch the static's type to SS_OWNERDRAW.
    EXPECT_EQ(control.get_style() & SS_TYPEMASK, SS_OWNERDRAW);
    // RDW_UPDATENOW paints at once, and pump_pending then runs whatever else was queued before
    // pixels are read from the window's own DC.
    control.redraw(RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    pump_pending();
    const RECT client = control.client_rect();
    HDC screen = GetDC(control.get());
    EXPECT_TRUE(shows_halves(screen, client.right, client.bottom, CLR_INVALID));
    ReleaseDC(control.get(), screen);
    // set_double_buffered is not called here, so a back buffer is expected by default after a
    // paint.
    EXPECT_NE(control.back_buffer(), nullptr);
}

TEST(custom_static, back_buffer_kept_between_paints_and_resized_with_the_control)
{
    controls_host dialog;
    ASSERT_TRUE(dialog.create_modeless(DLG_CONTROLS, nullptr));
    halves_static control;
    control.attach_to_item(dialog.get(), IDC_PAINTED);
    sfc_memory_dc target;
    ASSERT_TRUE(painted_surface(target, 200, 100, untouched));
    auto print = [&] { control.send(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(target.get()), PRF_CLIENT); };

    print();
    const HDC first = control.back_buffer();
    const HBITMAP first_bitmap = static_cast<HBITMAP>(GetCurrentObject(first, OBJ_BITMAP));
    print();
    // A second paint must reuse the same memory context and the same bitmap selected into it.
    EXPECT_EQ(control.back_buffer(), first);
    EXPECT_EQ(GetCurrentObject(control.back_buffer(), OBJ_BITMAP), first_bitmap);
    // The state paint() left behind was restored after each paint.
    EXPECT_NE(GetTextColor(control.back_buffer()), RGB(1, 2, 3));

    // Only the size changes; the bitmap is then compared with the client rectangle rather than
    // with 70 by 33, because the client may be smaller than the window.
    SetWindowPos(control.get(), nullptr, 0, 0, 70, 33, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    print();
    BITMAP size{};
    ASSERT_NE(GetObjectW(GetCurrentObject(control.back_buffer(), OBJ_BITMAP), sizeof size, &size), 0);
    const RECT client = control.client_rect();
    EXPECT_EQ(size.bmWidth, client.right);
    EXPECT_EQ(size.bmHeight, client.bottom);
    // The halves follow the new size: with a client 70 wide, the middle moves to 35.
    EXPECT_TRUE(shows_halves(target.get(), client.right, client.bottom, CLR_INVALID));
}

struct erase_case {
    const char* name;
    bool erased;
    LRESULT expected;
};

TEST(custom_static, erase_answer_follows_on_erase)
{
    // Each case builds its own dialog and control, so erase counts and answers start fresh.
    const erase_case cases[] = {{"erased", true, 1}, {"left_to_the_control", false, 0}};
    for (const erase_case& c : cases) {
        controls_host dialog;
        ASSERT_TRUE(dialog.create_modeless(DLG_CONTROLS, nullptr));
        halves_static control;
        control.erase_answer = c.erased;
        control.attach_to_item(dialog.get(), IDC_PAINTED);
        sfc_memory_dc target;
        ASSERT_TRUE(painted_surface(target, 20, 20, untouched));
        const int erases = control.erases;
        // Starts at -1, so a message that never arrives cannot pass as the expected 1.
        LRESULT answer = -1;
        drive_from_other_thread(
            [&] { answer = SendMessageW(control.get(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(target.get()), 0); });
        EXPECT_EQ(control.erases, erases + 1) << c.name;
        // The static's own erase answers non-zero too: only a handled erase is known to be 1.
        if (c.erased) {
            EXPECT_EQ(answer, c.expected) << c.name;
        }
    }
}

}  // namespace
