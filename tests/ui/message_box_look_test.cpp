// How the message box looks: its colours read back from the screen, and a picture of the Yes/No
// question kept under the build tree, named after the screen's resolution
// (message_box_set3_<dpi>dpi.bmp). The same test runs at 96, 120, 144 and 192 dpi.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "box_session.h"
#include "support/screen_picture.h"
#include "toolkit/drawing_test_support.h"
#include "toolkit/text_measure.h"

namespace {

TEST(message_box_look, white_upper_area_grey_band_and_the_separator_above_it)
{
    const int dpi = screen_dpi();
    if (const char* expected = std::getenv("VX_EXPECT_DPI")) {
        ASSERT_EQ(dpi, std::atoi(expected));
    }
    sfc_memory_dc picture;
    bool captured = false;
    POINT upper{}, separator{}, band{};
    SIZE icon{};
    box_result r = show_box(L"Do you want to update Valmox 2 to the version in this package?",
                            mb_yes_no | mb_icon_question | mb_default_first, 0, [&](HWND box) {
                                RedrawWindow(box, nullptr, nullptr,
                                             RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                                // The X server shows the box a moment after it is drawn, later still
                                // on a busy machine: the picture is taken once the white area shows.
                                for (int tries = 0; tries < 20; ++tries) {
                                    Sleep(300);
                                    captured = capture_client(box, picture);
                                    if (captured && picture_pixel(picture, POINT{2, 2}) != RGB(0, 0, 0)) break;
                                }
                                RECT band_place = place_of(box, control(box, mbc_band));
                                upper = POINT{2, 2};
                                separator = POINT{2, band_place.top - 2};
                                band = POINT{2, band_place.top + 2};
                                RECT icon_place = place_of(box, control(box, mbc_icon));
                                icon = SIZE{icon_place.right - icon_place.left, icon_place.bottom - icon_place.top};
                                click(control(box, mbc_middle));
                            });
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.answer, answer_yes);
    ASSERT_TRUE(captured);
    EXPECT_TRUE(save_picture(picture, "message_box_set3"));

    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF darker = RGB(GetRValue(face) * 4 / 5, GetGValue(face) * 4 / 5, GetBValue(face) * 4 / 5);
    EXPECT_TRUE(near_colour(picture_pixel(picture, upper), RGB(255, 255, 255), 0));
    EXPECT_TRUE(near_colour(picture_pixel(picture, separator), darker, 0));
    EXPECT_TRUE(near_colour(picture_pixel(picture, band), face, 0));
    // The icon is the system's at this resolution, not a small one stretched.
    EXPECT_EQ(icon.cx, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(icon.cx, MulDiv(32, dpi, 96));
}

}  // namespace
