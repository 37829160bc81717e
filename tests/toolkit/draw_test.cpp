// Fills, blits and bitmaps drawn with real GDI under Wine and read back pixel by pixel.
#include "toolkit/draw.h"

#include <vector>

#include "toolkit/bitmap_ops.h"
#include "toolkit/drawing_test_support.h"

namespace {

// Background colour of every surface in these tests; pixels outside the drawn area must stay
// exactly this value.
constexpr COLORREF white = RGB(255, 255, 255);

// Each fill on a white 8 x 8 surface, over (2, 2)-(6, 6): the colour inside, white outside.
TEST(fill, colours_and_alpha_read_back)
{
    // Each case gives the fill colour, the pixel expected inside, and a per-channel tolerance for
    // the rounding of alpha blends.
    const struct {
        const char* what;
        sfc_color colour;
        COLORREF inside;
        int tolerance;
    } cases[] = {
        {"opaque red", sfc_color::rgba(255, 0, 0, 255), RGB(255, 0, 0), 0},
        {"opaque black keeps a trace of red", sfc_color::rgba(0, 0, 0, 255), RGB(1, 0, 0), 0},
        {"alpha 0 draws nothing", sfc_color::rgba(0, 0, 255, 0), white, 0},
        {"alpha 128 red over white is pink", sfc_color::rgba(255, 0, 0, 128), RGB(255, 127, 127), 2},
        {"alpha 64 blue", sfc_color::rgba(0, 0, 255, 64), RGB(191, 191, 255), 2},
        {"a COLORREF is opaque", sfc_color::from_colorref(RGB(10, 20, 30)), RGB(10, 20, 30), 0},
        {"a COLORREF with a top byte keeps it", sfc_color::from_colorref(0x80FF0000), RGB(127, 127, 255), 2},
    };
    // Each case draws on a fresh white surface, so no case sees another's pixels.
    for (const auto& c : cases) {
        sfc_memory_dc surface;
        ASSERT_TRUE(painted_surface(surface, 8, 8, white));
        collect_errors cb;
        // Errors from `fill` go into `cb`, and the first one is printed if the call fails.
        ASSERT_TRUE(fill(surface.view(), RECT{2, 2, 6, 6}, c.colour, &cb)) << c.what << ": " << first_error(cb);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // The rectangle's right and bottom edges are exclusive, so pixels 2 to 5 in each
                // direction are inside.
                const bool in = x >= 2 && x < 6 && y >= 2 && y < 6;
                EXPECT_TRUE(near_colour(GetPixel(surface.get(), x, y), in ? c.inside : white, in ? c.tolerance : 0))
                    << c.what << " at " << x << ", " << y;
            }
    }
}

// The rectangle {5, 4, 1, 2} becomes (1, 2)-(5, 4), covering x 1 to 4 and y 2 to 3. Half green
// over white gives 127 in red and blue, and the corner (5, 4) stays white.
TEST(fill, a_reversed_rectangle_is_normalised_for_a_translucent_fill)
{
    sfc_memory_dc surface;
    ASSERT_TRUE(painted_surface(surface, 6, 6, white));
    ASSERT_TRUE(fill(surface.view(), RECT{5, 4, 1, 2}, sfc_color::rgba(0, 255, 0, 128)));
    EXPECT_TRUE(near_colour(GetPixel(surface.get(), 1, 2), RGB(127, 255, 127), 2));
    EXPECT_TRUE(near_colour(GetPixel(surface.get(), 4, 3), RGB(127, 255, 127), 2));
    EXPECT_TRUE(near_colour(GetPixel(surface.get(), 5, 4), white, 0));
}

// A source value of 0 expects the same full copy as 255. A value of 128 gives 127 in red and
// green, and 200 × 128 / 255 + 127 ≈ 227 in blue. A value of 1 leaves white within 1.
TEST(blit, copies_or_blends_by_constant_alpha)
{
    const struct {
        int alpha;
        COLORREF expected;
        int tolerance;
    } cases[] = {{255, RGB(0, 0, 200), 0}, {0, RGB(0, 0, 200), 0}, {128, RGB(127, 127, 227), 2}, {1, white, 1}};
    for (const auto& c : cases) {
        sfc_memory_dc source, target;
        ASSERT_TRUE(painted_surface(source, 4, 4, RGB(0, 0, 200)));
        ASSERT_TRUE(painted_surface(target, 10, 10, white));
        collect_errors cb;
        // The 2 x 2 source rectangle at (1, 1) lands at (5, 6), so x 5 to 6 and y 6 to 7 of the
        // target change.
        ASSERT_TRUE(blit(source.view(), RECT{1, 1, 3, 3}, target.view(), 5, 6, c.alpha, &cb)) << first_error(cb);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool in = x >= 5 && x < 7 && y >= 6 && y < 8;
                EXPECT_TRUE(near_colour(GetPixel(target.get(), x, y), in ? c.expected : white, in ? c.tolerance : 0))
                    << "alpha " << c.alpha << " at " << x << ", " << y;
            }
    }
}

// A 2 x 1 32-bit section, premultiplied: one opaque pixel and one fully transparent.
sfc_bitmap two_pixels(uint32_t left, uint32_t right)
{
    // The bitmap is one row, so `bits[0]` is the left pixel and `bits[1]` the right.
    sfc_bitmap bitmap;
    EXPECT_TRUE(create_dib(bitmap, 2, 1));
    auto* bits = static_cast<uint32_t*>(bitmap.view().bits());
    bits[0] = left;
    bits[1] = right;
    return bitmap;
}

// Read as numbers, the pixels are A R G B. 0xFF00FF00 is opaque green, and 0x80000080 is alpha 128
// with blue 128. Over white, that second pixel gives 255 − 128 ≈ 127 in red and green and 128 +
// 127 = 255 in blue.
TEST(draw_bitmap, blends_a_32_bit_bitmap_by_its_own_alpha)
{
    sfc_memory_dc target;
    ASSERT_TRUE(painted_surface(target, 4, 3, white));
    // B G R A: opaque green, invisible, then half-covering blue (premultiplied 128).
    const sfc_bitmap bitmap = two_pixels(0xFF00FF00u, 0x00000000u);
    collect_errors cb;
    ASSERT_TRUE(draw_bitmap(target.view(), bitmap.view(), 1, 1, &cb)) << first_error(cb);
    EXPECT_TRUE(near_colour(GetPixel(target.get(), 1, 1), RGB(0, 255, 0), 0));
    EXPECT_TRUE(near_colour(GetPixel(target.get(), 2, 1), white, 0));
    const sfc_bitmap half = two_pixels(0x80000080u, 0x80000080u);
    ASSERT_TRUE(draw_bitmap(target.view(), half.view(), 2, 2, &cb));
    EXPECT_TRUE(near_colour(GetPixel(target.get(), 2, 2), RGB(127, 127, 255), 2));
    EXPECT_TRUE(near_colour(GetPixel(target.get(), 0, 0), white, 0));
    // Drawing takes only a view, so the owner's bitmap must still be a live GDI object afterwards.
    EXPECT_NE(GetObjectType(bitmap.get()), 0u) << "drawing freed the caller's bitmap";
}

// A 3 x 2 bottom-up 24-bit section. Bytes are stored B, G, R, so 199, 99, 9 read back as RGB(9,
// 99, 199). Drawn at (2, 3), it covers x 2 to 4 and y 3 to 4.
TEST(draw_bitmap, draws_a_24_bit_bitmap_opaque)
{
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    // The owner takes the section, so it is freed when the test ends.
    sfc_bitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ASSERT_TRUE(bitmap);
    auto* bytes = static_cast<uint8_t*>(bits);
    for (int row = 0; row < 2; ++row)  // rows of 9 bytes padded to 12
        for (int x = 0; x < 3; ++x) {
            bytes[row * 12 + x * 3 + 0] = 199;
            bytes[row * 12 + x * 3 + 1] = 99;
            bytes[row * 12 + x * 3 + 2] = 9;
        }
    sfc_memory_dc target;
    ASSERT_TRUE(painted_surface(target, 5, 5, white));
    collect_errors cb;
    ASSERT_TRUE(draw_bitmap(target.view(), bitmap.view(), 2, 3, &cb)) << first_error(cb);
    EXPECT_TRUE(near_colour(GetPixel(target.get(), 2, 3), RGB(9, 99, 199), 0));
    EXPECT_TRUE(near_colour(GetPixel(target.get(), 4, 4), RGB(9, 99, 199), 0));
    // The pixels just left of and above the drawn area must stay white.
    EXPECT_TRUE(near_colour(GetPixel(target.get(), 1, 3), white, 0));
    EXPECT_TRUE(near_colour(GetPixel(target.get(), 2, 2), white, 0));
}

// A 177 x 96 section whose pixel (x, y) holds x, y and a varying alpha.
sfc_bitmap numbered_bitmap(int width, int height)
{
    // Rows are indexed from the end of the buffer, as for a bottom-up section. Blue holds x, green
    // holds y, and alpha holds (x + y) & 0xFF. For example, pixel (5, 7) is 0x0C000705.
    sfc_bitmap bitmap;
    EXPECT_TRUE(create_dib(bitmap, width, height));
    auto* bits = static_cast<uint32_t*>(bitmap.view().bits());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[(height - y - 1) * width + x] = uint32_t(x) | uint32_t(y) << 8 | uint32_t((x + y) & 0xFF) << 24;
    return bitmap;
}

// Three stacked parts of 118 x 26, 153 x 32 and 177 x 38, plus a single pixel. Each cut must match
// the source pixel at the same offset from the part's corner.
TEST(crop, cuts_the_logo_sizes_out_of_a_section_row_by_row)
{
    const sfc_bitmap source = numbered_bitmap(177, 96);
    const RECT parts[] = {{0, 0, 118, 26}, {0, 26, 153, 58}, {0, 58, 177, 96}, {5, 7, 6, 8}};
    for (const RECT& part : parts) {
        collect_errors cb;
        const sfc_bitmap cut = crop(source.view(), part, &cb);
        ASSERT_TRUE(cut) << first_error(cb);
        const LONG width = part.right - part.left, height = part.bottom - part.top;
        EXPECT_EQ(cut.view().width(), width);
        EXPECT_EQ(cut.view().height(), height);
        EXPECT_EQ(cut.view().bits_per_pixel(), 32);
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                wrong += section_pixel(cut.get(), x, y) != section_pixel(source.get(), part.left + x, part.top + y);
        EXPECT_EQ(wrong, 0) << part.left << "," << part.top << "," << part.right << "," << part.bottom;
    }
}

// `false` asks for a device-dependent surface with no bits of its own. Columns 8 and 9 are red and
// 10 and 11 are blue, so the cut has red at x 0 to 1 and blue at x 2 to 3, all with alpha FF.
TEST(crop, a_device_dependent_bitmap_is_drawn_out_and_made_opaque)
{
    sfc_memory_dc surface;
    ASSERT_TRUE(surface.create(20, 10, nullptr, false));
    const RECT all{0, 0, 20, 10};
    const RECT right_half{10, 0, 20, 10};
    ASSERT_TRUE(fill(surface.view(), all, RGB(200, 0, 0)));
    ASSERT_TRUE(fill(surface.view(), right_half, RGB(0, 0, 200)));
    HBITMAP bitmap = surface.bitmap();
    // A bitmap can be selected into one context at a time: the surface lets go of it first.
    HBITMAP placeholder = CreateCompatibleBitmap(surface.get(), 1, 1);
    SelectObject(surface.get(), placeholder);
    collect_errors cb;
    // The cut reads the bitmap through a non-owning view while no context holds it. The bitmap is
    // selected back straight afterwards, so the surface frees its own bitmap when it is destroyed.
    const sfc_bitmap cut = crop(sfc_hbitmap(bitmap), RECT{8, 2, 12, 5}, &cb);
    SelectObject(surface.get(), bitmap);
    DeleteObject(placeholder);
    ASSERT_TRUE(cut) << first_error(cb);
    EXPECT_EQ(cut.view().width(), 4);
    EXPECT_EQ(cut.view().height(), 3);
    EXPECT_EQ(section_pixel(cut.get(), 0, 0), 0xFFC80000u);  // B G R A as a number: A R G B
    EXPECT_EQ(section_pixel(cut.get(), 1, 2), 0xFFC80000u);
    EXPECT_EQ(section_pixel(cut.get(), 2, 0), 0xFF0000C8u);
    EXPECT_EQ(section_pixel(cut.get(), 3, 2), 0xFF0000C8u);
}

// The refused rectangles are: one pixel past the right edge (178), one pixel past the bottom edge
// (97), a negative left, a negative top, zero width, and a reversed top and bottom. Unlike `fill`,
// `crop` does not normalise a reversed rectangle, and each refusal must record a "$crop" error.
TEST(crop, refuses_a_rectangle_past_the_edge_or_empty)
{
    const sfc_bitmap source = numbered_bitmap(177, 96);
    const RECT refused[] = {{0, 26, 178, 58}, {0, 60, 153, 97}, {-1, 0, 10, 10}, {0, -1, 10, 10},
                            {10, 10, 10, 20}, {10, 20, 20, 10}};
    for (const RECT& r : refused) {
        collect_errors cb;
        EXPECT_FALSE(crop(source.view(), r, &cb)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        EXPECT_TRUE(cb.has("$crop"));
    }
}

TEST(load_logo_bitmap, gives_the_stacked_logo_and_its_middle_size_draws)
{
    sfc_bitmap logo;
    collect_errors cb;
    ASSERT_TRUE(load_logo_bitmap(logo, &cb)) << first_error(cb);
    EXPECT_EQ(logo.view().width(), 177);
    EXPECT_EQ(logo.view().height(), 96);
    const sfc_bitmap middle = crop(logo.view(), RECT{0, 26, 153, 58}, &cb);
    ASSERT_TRUE(middle) << first_error(cb);
    EXPECT_EQ(middle.view().width(), 153);
    EXPECT_EQ(middle.view().height(), 32);
    sfc_memory_dc page;
    ASSERT_TRUE(painted_surface(page, 177, 96, white));
    // The whole logo is drawn at the origin over white. The middle part's rows 26 to 57 are then
    // checked against the cut's colour bytes with tolerance 0, and at least one of those pixels
    // must not be white.
    ASSERT_TRUE(draw_bitmap(page.view(), logo.view(), 0, 0, &cb)) << first_error(cb);
    int changed = 0;
    for (int y = 26; y < 58; ++y)
        for (int x = 0; x < 153; ++x) {
            const uint32_t p = section_pixel(middle.get(), x, y - 26);
            const COLORREF expected = RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
            changed += GetPixel(page.get(), x, y) != white;
            EXPECT_TRUE(near_colour(GetPixel(page.get(), x, y), expected, 0)) << x << ", " << y;
        }
    EXPECT_GT(changed, 0) << "the logo's middle size is blank";
    // The drawn page is saved to a file so it can be looked at.
    EXPECT_TRUE(save_section(page.bitmap(), "logo_drawn.bmp"));
}

}  // namespace
