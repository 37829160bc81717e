// Scaling through GDI+ loaded from the system folder, read back: bicubic in between, the edges
// keep the image's own colours (the 2.5-pixel overlap leaves no faded border).
#include "toolkit/gdiplus_scale.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "toolkit/bitmap_ops.h"
#include "toolkit/draw.h"
#include "toolkit/drawing_test_support.h"

namespace {

TEST(gdiplus_start, starts_once_and_answers_the_same_again)
{
    collect_errors cb;
    ASSERT_TRUE(gdiplus_start(&cb)) << first_error(cb);
    EXPECT_TRUE(gdiplus_start(&cb));
    EXPECT_TRUE(cb.empty());
}

// A 4 x 4 image, black on the left half and white on the right, enlarged to each size.
TEST(scale, enlarges_smoothly_with_the_edges_in_the_images_colours)
{
    for (int wanted : {8, 20, 40}) {
        sfc_memory_dc source;
        ASSERT_TRUE(painted_surface(source, 4, 4, RGB(255, 255, 255)));
        ASSERT_TRUE(fill(source.view(), RECT{0, 0, 2, 4}, RGB(0, 0, 0)));
        sfc_memory_dc target;
        ASSERT_TRUE(painted_surface(target, wanted, wanted, RGB(255, 0, 255)));
        collect_errors cb;
        ASSERT_TRUE(scale(sfc_scale_args{target.get(), wanted + 4, wanted + 4, source.get(), 4, 4}, &cb))
            << first_error(cb);
        int grey = 0;
        for (int y = 0; y < wanted; ++y) {
            EXPECT_TRUE(near_colour(GetPixel(target.get(), 0, y), RGB(1, 0, 0), 24)) << wanted << ": left edge " << y;
            EXPECT_TRUE(near_colour(GetPixel(target.get(), wanted - 1, y), RGB(255, 255, 255), 24))
                << wanted << ": right edge " << y;
            int last = -1;
            for (int x = 0; x < wanted; ++x) {
                const COLORREF p = GetPixel(target.get(), x, y);
                EXPECT_TRUE(GetRValue(p) == GetGValue(p) || std::abs(int(GetRValue(p)) - int(GetGValue(p))) <= 2)
                    << wanted << ": the magenta background shows at " << x << ", " << y;
                // Bicubic may overshoot a little at the step; broadly the row only brightens.
                EXPECT_GE(int(GetGValue(p)), last - 24) << wanted << " at " << x << ", " << y;
                last = std::max(last, int(GetGValue(p)));
                grey += GetGValue(p) > 40 && GetGValue(p) < 215;
            }
        }
        EXPECT_GT(grey, 0) << wanted << ": no interpolated pixel, the step was copied hard";
    }
}

// The logo's largest part enlarged for 192 dpi (a third over the 144-dpi part), saved for a look.
TEST(scale, the_logo_for_192_dpi)
{
    sfc_bitmap logo;
    ASSERT_TRUE(load_logo_bitmap(logo));
    sfc_bitmap part = crop(logo.view(), RECT{0, 58, 177, 96});
    ASSERT_TRUE(part);
    const int width = MulDiv(177, 192, 144), height = MulDiv(38, 192, 144);
    sfc_memory_dc source;
    ASSERT_TRUE(source.attach(std::move(part)));
    sfc_memory_dc target;
    ASSERT_TRUE(painted_surface(target, width, height, RGB(255, 255, 255)));
    collect_errors cb;
    ASSERT_TRUE(scale(sfc_scale_args{target.get(), width + 4, height + 4, source.get(), 177, 38}, &cb))
        << first_error(cb);
    // Each corner takes its colour from the image's 4 x 4 corner (what the filter reaches at
    // this ratio), not from outside the image.
    const struct {
        int sx, sy, tx, ty;
    } corners[] = {{0, 0, 0, 0}, {173, 0, width - 1, 0}, {0, 34, 0, height - 1}, {173, 34, width - 1, height - 1}};
    for (const auto& c : corners) {
        int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
        for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < 4; ++dx) {
                const COLORREF p = GetPixel(source.get(), c.sx + dx, c.sy + dy);
                const int channel[3] = {GetRValue(p), GetGValue(p), GetBValue(p)};
                for (int i = 0; i < 3; ++i) {
                    low[i] = std::min(low[i], channel[i]);
                    high[i] = std::max(high[i], channel[i]);
                }
            }
        const COLORREF t = GetPixel(target.get(), c.tx, c.ty);
        const int drawn[3] = {GetRValue(t), GetGValue(t), GetBValue(t)};
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(drawn[i], low[i] - 16) << c.tx << ", " << c.ty << " channel " << i;
            EXPECT_LE(drawn[i], high[i] + 16) << c.tx << ", " << c.ty << " channel " << i;
        }
    }
    EXPECT_TRUE(save_section(target.bitmap(), "logo_192dpi.bmp"));
}

}  // namespace
