// The decoded image as a DIB section (bottom-up rows, B G R A, alpha 255 without an alpha
// channel, not premultiplied), and the logo decoded from the setup's own resources.
#include "toolkit/png_bitmap.h"

#include <gtest/gtest.h>

#include "toolkit/png_resource.h"
#include "toolkit/png_test_support.h"
#include "toolkit/png_writer.h"

namespace {

using namespace png_writer;

// Zero width and height with empty bytes mean the handle was not a DIB section with pixels.
struct bitmap_pixels {
    LONG width = 0, height = 0;
    WORD bits = 0;
    std::string bytes;  // as stored: the bottom row first
};

bitmap_pixels read_section(HBITMAP bitmap)
{
    DIBSECTION section{};
    bitmap_pixels out;
    // GetObjectW fills a whole DIBSECTION only for a DIB section; a plain bitmap returns fewer
    // bytes.
    if (GetObjectW(bitmap, sizeof section, &section) != sizeof section || !section.dsBm.bmBits)
        return out;
    out.width = section.dsBmih.biWidth;
    out.height = section.dsBmih.biHeight;
    out.bits = section.dsBmih.biBitCount;
    // Assumes 32 bits per pixel and a positive height; 32-bit rows need no padding, so the pixels
    // are contiguous.
    out.bytes.assign(static_cast<const char*>(section.dsBm.bmBits), size_t(out.width) * size_t(out.height) * 4);
    return out;
}

// What the section must hold: the image's rows from the last, each pixel B G R A.
std::string expected_section(const raw_image& raw)
{
    std::string out;
    // Counts y down from height - 1 to 0 without wrapping the unsigned counter.
    for (uint32_t y = raw.height; y-- > 0;)
        for (uint32_t x = 0; x < raw.width; ++x) {
            const std::string p = raw.pixels.substr((size_t(y) * raw.width + x) * raw.channels, raw.channels);
            // Swaps R and B into memory order and supplies opaque alpha for 3-channel images.
            out += {p[2], p[1], p[0], raw.channels == 4 ? p[3] : '\xff'};
        }
    return out;
}

TEST(png_bitmap, rows_bottom_up_in_bgra)
{
    for (const uint8_t channels : {uint8_t{3}, uint8_t{4}}) {
        const raw_image raw = sample_image(5, 3, channels, 21);
        // Filter types 0, 1 and 4 for the three rows, so the bitmap is checked after several
        // inverse filters.
        const png_image_ptr image = decode_bytes(build(spec_for(raw, {0, 1, 4})));
        ASSERT_NE(image, nullptr);
        HBITMAP bitmap = png_to_bitmap(*image);
        ASSERT_NE(bitmap, nullptr);
        const bitmap_pixels section = read_section(bitmap);
        // Deleted right after the copy; the checks below use only the copied bytes.
        DeleteObject(bitmap);
        EXPECT_EQ(section.width, 5);
        EXPECT_EQ(section.height, 3);  // positive: bottom-up
        EXPECT_EQ(section.bits, 32);
        EXPECT_EQ(section.bytes, expected_section(raw)) << int(channels);
    }
}

TEST(png_bitmap, translucent_pixels_are_not_premultiplied)
{
    const raw_image raw{1, 1, 4, std::string("\xff\x80\x10\x40", 4)};
    const png_image_ptr image = decode_bytes(build(spec_for(raw, {0})));
    ASSERT_NE(image, nullptr);
    HBITMAP bitmap = png_to_bitmap(*image);
    ASSERT_NE(bitmap, nullptr);
    // Premultiplying by alpha 0x40 would bring red 0xff down to about 0x40, so an unchanged 0xff
    // shows straight alpha.
    EXPECT_EQ(read_section(bitmap).bytes, std::string("\x10\x80\xff\x40", 4));
    DeleteObject(bitmap);
}

TEST(png_bitmap, other_channel_counts_give_no_bitmap)
{
    const png_image_ptr image = decode_bytes(build(spec_for(sample_image(2, 2, 3, 1), {0})));
    ASSERT_NE(image, nullptr);
    for (const uint8_t channels : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{5}}) {
        // Overwrites the decoded image's channel count; only 3 and 4 are converted, anything else
        // gives a null handle.
        image->channels = channels;
        EXPECT_EQ(png_to_bitmap(*image), nullptr) << int(channels);
    }
}

TEST(png_resource, the_logo_is_177_by_96_rgb)
{
    const png_image_ptr logo = load_png_resource();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->width, 177u);
    EXPECT_EQ(logo->height, 96u);
    EXPECT_EQ(logo->channels, 3);
    HBITMAP bitmap = png_to_bitmap(*logo);
    ASSERT_NE(bitmap, nullptr);
    // A positive height shows the logo's section is bottom-up as well.
    EXPECT_EQ(read_section(bitmap).height, 96);
    DeleteObject(bitmap);
}

}  // namespace
