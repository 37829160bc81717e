// The image: the bitmap placed by its alignment or tiled over the background colour, clipped to
// the control, read back pixel by pixel; and the scaling for high resolutions.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "controls_test_support.h"
#include "drawing_test_support.h"
#include "toolkit/bitmap_ops.h"
#include "toolkit/text_measure.h"
#include "toolkit/xfc_image.h"

namespace {

// Fill colour of the target surface before painting, so any pixel the control did not draw still
// reads as this value.
constexpr COLORREF untouched = RGB(0, 180, 0);
constexpr COLORREF background = RGB(250, 240, 10);

// Every pixel of the bitmap differs from its neighbours, so a shifted image is noticed.
COLORREF bitmap_colour(int x, int y)
{
    // RGB keeps only the low byte of each channel, so green wraps for rows above 26, but 9 and 256
    // share no factor, so rows 0 to 35 of the tallest bitmap still differ.
    return RGB(10 + x * 4, 20 + y * 9, 200);
}

// Returns an empty bitmap if the DIB cannot be created; callers check it before use.
sfc_bitmap pattern_bitmap(int width, int height)
{
    sfc_bitmap bitmap;
    if (!create_dib(bitmap, width, height))
        return bitmap;
    auto* pixels = static_cast<uint32_t*>(bitmap.view().bits());
    // Bottom-up rows, B G R A in memory; opaque, so premultiplied equals plain.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF c = bitmap_colour(x, y);
            // Memory row (height - 1 - y) holds image row y, so with height 6 row 0 goes to memory
            // row 5; the value 0xAARRGGBB lies in little-endian memory as B G R A.
            pixels[(height - 1 - y) * width + x] =
                0xFF000000u | (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
        }
    }
    return bitmap;
}

// horizontal and vertical take -1, 0 or 1 for start, centre or end, as the cases' expected
// positions show.
struct layout_case {
    const char* name;
    int client_width, client_height;
    int bitmap_width, bitmap_height;
    int horizontal, vertical;
    bool tiled;
    bool with_background;
    // May be negative when the bitmap is larger than the control and clipped; ignored when tiled,
    // since tiles start at the origin.
    int x, y;  // where the (first) bitmap is expected
};

// Centred positions halve the excess: (40 - 11) / 2 = 14 leaves the odd pixel on the right, while
// 30 - 7 = 23 puts 12 rows above; wider bitmap (40 - 50) / 2 = -5, bottom aligned 30 - 36 = -6,
// bottom right 40 - 10 = 30 and 30 - 6 = 24.
const layout_case layout_cases[] = {
    {"top_left", 40, 30, 10, 6, -1, -1, false, true, 0, 0},
    {"centre_centre_odd_excess_extra_pixel_above", 40, 30, 11, 7, 0, 0, false, true, 14, 12},
    {"bottom_right", 40, 30, 10, 6, 1, 1, false, true, 30, 24},
    {"welcome_logo_centre_bottom", 40, 30, 10, 6, 0, 1, false, true, 15, 24},
    {"centred_wider_than_control_clipped", 40, 30, 50, 6, 0, 0, false, true, -5, 12},
    {"taller_bottom_aligned", 40, 30, 10, 36, -1, 1, false, true, 0, -6},
    {"tiled", 40, 30, 12, 7, 0, 0, true, true, 0, 0},
    {"no_background", 40, 30, 10, 6, 1, -1, false, false, 30, 0},
};

// Maps a control pixel to bitmap coordinates; tiled maps by modulo, e.g. 12 x 7 tiles give pixel
// (25, 15) the bitmap's (1, 1).
COLORREF expected_pixel(const layout_case& c, int x, int y)
{
    int bx = x - c.x;
    int by = y - c.y;
    if (c.tiled) {
        bx = x % c.bitmap_width;
        by = y % c.bitmap_height;
    }
    if (bx >= 0 && by >= 0 && bx < c.bitmap_width && by < c.bitmap_height)
        return bitmap_colour(bx, by);
    // Outside the bitmap the control paints its background, or nothing at all when it has none.
    return c.with_background ? background : untouched;
}

class image_layout : public ::testing::TestWithParam<layout_case> {};

TEST_P(image_layout, every_pixel_where_the_alignment_puts_it)
{
    const layout_case& c = GetParam();
    // The expected positions assume no scaling of the bitmap or the control.
    ASSERT_EQ(screen_dpi(), 96);  // the sizes below are pixels at 96 dpi
    controls_host dialog;
    ASSERT_TRUE(dialog.create_modeless(DLG_CONTROLS, nullptr));
    xfc_image image;
    xfc_image_layout layout;
    if (c.with_background)
        layout.background = sfc_color::from_colorref(background);
    layout.horizontal = c.horizontal;
    layout.vertical = c.vertical;
    layout.tiled = c.tiled;
    image.set_layout(layout);
    // Without a background only an unbuffered image lets what is below show: a back buffer is
    // copied whole.
    image.set_double_buffered(c.with_background);
    sfc_bitmap bitmap = pattern_bitmap(c.bitmap_width, c.bitmap_height);
    ASSERT_TRUE(bitmap);
    image.set_bitmap(std::move(bitmap));
    image.attach_to_item(dialog.get(), IDC_IMAGE);
    SetWindowPos(image.get(), nullptr, 0, 0, c.client_width, c.client_height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Confirms the client area equals the window size, so the control has no border shifting the
    // expected positions.
    ASSERT_EQ(image.client_rect().right, c.client_width);

    // A larger surface: nothing may be drawn outside the control's client area.
    sfc_memory_dc target;
    // The 8 extra pixels on the right and bottom must stay untouched, proving the painting is
    // clipped to the client area.
    ASSERT_TRUE(painted_surface(target, c.client_width + 8, c.client_height + 8, untouched));
    drive_from_other_thread(
        [&] { SendMessageW(image.get(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(target.get()), PRF_CLIENT); });
    // Counts every mismatch but reports only the first three, so a shifted image does not flood
    // the output.
    int wrong = 0;
    for (int y = 0; y < c.client_height + 8; ++y) {
        for (int x = 0; x < c.client_width + 8; ++x) {
            const bool inside = x < c.client_width && y < c.client_height;
            const COLORREF want = inside ? expected_pixel(c, x, y) : untouched;
            // Tolerance 0 demands an exact colour; the comparison is repeated only to build the
            // failure message.
            if (!near_colour(GetPixel(target.get(), x, y), want, 0) && ++wrong <= 3)
                ADD_FAILURE() << near_colour(GetPixel(target.get(), x, y), want, 0).message() << " at " << x << ", "
                              << y;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Names each instance after its case, so a failing layout is identified in the output.
INSTANTIATE_TEST_SUITE_P(layouts, image_layout, ::testing::ValuesIn(layout_cases),
                         [](const ::testing::TestParamInfo<layout_case>& p) { return std::string(p.param.name); });

TEST(image, without_bitmap_draws_only_its_background)
{
    controls_host dialog;
    ASSERT_TRUE(dialog.create_modeless(DLG_CONTROLS, nullptr));
    xfc_image image;
    xfc_image_layout layout;
    layout.background = sfc_color::from_colorref(background);
    image.set_layout(layout);
    image.attach_to_item(dialog.get(), IDC_IMAGE);
    const RECT client = image.client_rect();
    sfc_memory_dc target;
    ASSERT_TRUE(painted_surface(target, client.right, client.bottom, untouched));
    image.send(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(target.get()), PRF_CLIENT);
    // Corners and centre are enough here: without a bitmap nothing else can be drawn.
    EXPECT_TRUE(near_colour(GetPixel(target.get(), 0, 0), background, 0));
    EXPECT_TRUE(near_colour(GetPixel(target.get(), client.right / 2, client.bottom / 2), background, 0));
    EXPECT_TRUE(near_colour(GetPixel(target.get(), client.right - 1, client.bottom - 1), background, 0));
}

struct scale_case {
    int dpi;
    int width, height;  // expected after scaling a 16 x 10 bitmap
    bool replaced;
};

TEST(image, scale_for_dpi_only_above_144)
{
    // Expected sizes follow size x dpi / 144: at 192 dpi 16 x 10 becomes 21.3 x 13.3, read as 21 x
    // 13, and at 288 dpi exactly 32 x 20; at 144 and below the bitmap is kept.
    const scale_case cases[] = {
        {96, 16, 10, false}, {120, 16, 10, false}, {144, 16, 10, false}, {192, 21, 13, true}, {288, 32, 20, true},
    };
    for (const scale_case& c : cases) {
        xfc_image image;
        sfc_bitmap bitmap;
        ASSERT_TRUE(create_dib(bitmap, 16, 10));
        auto* pixels = static_cast<uint32_t*>(bitmap.view().bits());
        // 160 is 16 x 10, every pixel of the bitmap.
        for (int i = 0; i < 160; ++i)
            pixels[i] = 0xFF2080C0u;  // opaque RGB(0x20, 0x80, 0xC0)
        // Keeping the handle shows whether scaling installed a new bitmap or left the original in
        // place.
        const HBITMAP original = bitmap.get();
        image.set_bitmap(std::move(bitmap));
        collect_errors cb;
        ASSERT_TRUE(image.scale_for_dpi(c.dpi, &cb)) << c.dpi << ": " << first_error(cb);
        EXPECT_EQ(image.bitmap().width(), c.width) << c.dpi;
        EXPECT_EQ(image.bitmap().height(), c.height) << c.dpi;
        EXPECT_EQ(image.bitmap().get() != original, c.replaced) << c.dpi;
        if (c.replaced) {
            EXPECT_EQ(image.bitmap().bits_per_pixel(), 32) << c.dpi;
            // A uniform image stays uniform inside, edges included, by the mirrored edge sampling.
            const uint32_t middle = section_pixel(image.bitmap().get(), c.width / 2, c.height / 2);
            // Unpacks 0xAARRGGBB into a COLORREF; tolerance 3 allows for rounding in the
            // resampling.
            EXPECT_TRUE(near_colour(RGB((middle >> 16) & 0xFF, (middle >> 8) & 0xFF, middle & 0xFF),
                                    RGB(0x20, 0x80, 0xC0), 3))
                << c.dpi;
        }
    }
}

}  // namespace
