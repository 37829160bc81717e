// The PNG decoder on files built by the test writer: every filter inverted against the forward
// filter applied to known pixels, the kinds of file it accepts and every kind it rejects.
#include "toolkit/png_decoder.h"

#include <gtest/gtest.h>

#include <functional>

#include "toolkit/png_test_support.h"
#include "toolkit/png_writer.h"

namespace {

using namespace png_writer;

struct accept_case {
    const char* label;
    uint32_t width, height;
    uint8_t channels;
    std::vector<uint8_t> types;  // per row, the last repeats
    bool lz;                     // matches and literals instead of stored blocks
};

class png_accept : public testing::TestWithParam<accept_case> {};

TEST_P(png_accept, decodes_the_pixels_the_filters_were_applied_to)
{
    const accept_case& c = GetParam();
    const raw_image raw = sample_image(c.width, c.height, c.channels, c.width * 131 + c.height);
    png_spec spec = spec_for(raw, c.types);
    if (c.lz)
        spec.deflate = [](const std::string& d) { return deflate_writer::fixed_lz(d); };
    const png_image_ptr image = decode_bytes(build(spec));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_EQ(image->channels, c.channels);
    EXPECT_EQ(pixels_of(*image), raw.pixels);
    for (uint32_t y = 0; y < c.height; ++y)  // the filter-type bytes stay
        EXPECT_EQ(png_image_rows(*image)[y * png_row_stride(*image)],
                  c.types[y < c.types.size() ? y : c.types.size() - 1]);
}

INSTANTIATE_TEST_SUITE_P(cases, png_accept, testing::ValuesIn(std::vector<accept_case>{
    {"none", 7, 3, 3, {0}, false},
    {"sub_everywhere", 7, 3, 3, {1}, false},
    {"up_below_none", 7, 4, 3, {0, 2}, false},
    {"average_below_sub", 9, 4, 3, {1, 3}, false},
    {"paeth_below_none", 9, 5, 3, {0, 4}, false},
    {"every_type_rgb", 13, 6, 3, {0, 1, 2, 3, 4, 0}, true},
    {"every_type_rgba", 13, 6, 4, {1, 4, 3, 2, 0, 1}, true},
    {"paeth_rgba", 5, 5, 4, {0, 4}, false},
    {"average_rgba", 5, 5, 4, {2, 3}, true},
    {"first_row_up_reads_zeros_above", 6, 3, 3, {2, 2}, false},
    {"first_row_up_rgba", 6, 3, 4, {2, 1, 4}, false},
    {"one_pixel_wide", 1, 6, 3, {0, 1, 2, 3, 4, 4}, false},
    {"one_row", 40, 1, 4, {1}, true},
    {"stored_blocks_over_65535", 200, 120, 3, {1, 4}, false},
}), [](const testing::TestParamInfo<accept_case>& param) { return std::string(param.param.label); });

// Bends one thing of a valid 6 x 4 RGB file (filters none, Sub, Up, Paeth).
struct reject_case {
    const char* label;
    std::function<void(png_spec&)> bend;
};

class png_reject : public testing::TestWithParam<reject_case> {};

png_spec valid_spec() { return spec_for(sample_image(6, 4, 3, 7), {0, 1, 2, 4}); }

TEST(png_reject_base, the_unbent_file_decodes) { EXPECT_NE(decode_bytes(build(valid_spec())), nullptr); }

TEST_P(png_reject, is_rejected)
{
    png_spec spec = valid_spec();
    GetParam().bend(spec);
    EXPECT_EQ(decode_bytes(build(spec)), nullptr);
}

// The filtered rows of the valid file with row y's type byte replaced.
void set_type(png_spec& s, uint32_t y, uint8_t type) { s.row_parts[0][y * (6 * 3 + 1)] = static_cast<char>(type); }

INSTANTIATE_TEST_SUITE_P(cases, png_reject, testing::ValuesIn(std::vector<reject_case>{
    {"bad_signature", [](png_spec& s) { s.signature[1] = 'Q'; }},
    {"ihdr_length_12", [](png_spec& s) { s.ihdr_length = 12; }},
    {"depth_16", [](png_spec& s) { s.depth = 16; }},
    {"depth_4", [](png_spec& s) { s.depth = 4; }},
    {"greyscale", [](png_spec& s) { s.colour = 0; }},
    {"greyscale_alpha", [](png_spec& s) { s.colour = 4; }},
    {"palette", [](png_spec& s) { s.colour = 3; }},
    {"interlaced", [](png_spec& s) { s.interlace = 1; }},
    {"compression_1", [](png_spec& s) { s.compression = 1; }},
    {"filter_method_1", [](png_spec& s) { s.filter = 1; }},
    {"first_row_average", [](png_spec& s) { set_type(s, 0, 3); }},
    {"first_row_paeth", [](png_spec& s) { set_type(s, 0, 4); }},
    {"filter_type_5", [](png_spec& s) { set_type(s, 2, 5); }},
    {"filter_type_255", [](png_spec& s) { set_type(s, 3, 255); }},
    {"one_stream_over_two_idats", [](png_spec& s) { s.idat_pieces = 2; }},
    {"cinfo_8", [](png_spec& s) { s.cmf = 0x88; }},
    {"fdict", [](png_spec& s) { s.flg = 0x20 | 0x01; }},
    {"method_7", [](png_spec& s) { s.cmf = 0x77; }},
    {"method_15", [](png_spec& s) { s.cmf = 0x7F; }},
    {"no_idat_before_iend", [](png_spec& s) { s.row_parts.clear(); }},
    {"only_other_chunks", [](png_spec& s) { s.row_parts.clear(); s.before_idat = chunk("tEXt", "a"); }},
    {"more_data_than_rows", [](png_spec& s) { s.row_parts[0] += '\0'; }},
    {"second_stream_overflows_rows", [](png_spec& s) { s.row_parts.push_back(std::string(1, '\0')); }},
    {"zero_width", [](png_spec& s) { s.width = 0; }},
    {"zero_height", [](png_spec& s) { s.height = 0; }},
    {"bad_deflate_block", [](png_spec& s) { s.deflate = [](const std::string&) { return std::string("\x07", 1); }; }},
    {"stream_ends_early_in_chunk", [](png_spec& s) {
         s.deflate = [](const std::string& d) { return stored_deflate(d) + "xx"; };
     }},
}), [](const testing::TestParamInfo<reject_case>& param) { return std::string(param.param.label); });

TEST(png_decoder, wrong_crcs_and_adler_do_not_matter)
{
    const raw_image raw = sample_image(5, 3, 4, 11);
    png_spec spec = spec_for(raw, {1, 2, 3});
    spec.bad_crc = true;
    spec.bad_adler = true;
    const png_image_ptr image = decode_bytes(build(spec));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixels_of(*image), raw.pixels);
}

TEST(png_decoder, other_chunks_are_skipped)
{
    const raw_image raw = sample_image(4, 3, 3, 5);
    png_spec spec = spec_for(raw, {0, 4});
    spec.before_idat = chunk("tEXt", std::string(300, 'x')) + chunk("gAMA", big_endian(45455));
    const png_image_ptr image = decode_bytes(build(spec));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixels_of(*image), raw.pixels);
}

TEST(png_decoder, rows_may_come_in_several_idats_each_with_its_own_stream)
{
    const raw_image raw = sample_image(8, 6, 4, 3);
    png_spec spec = spec_for(raw, {0, 1, 2, 3, 4, 2});
    const std::string rows = spec.row_parts[0];
    const size_t cut = 2 * (8 * 4 + 1) + 5;  // inside the third row: the position carries over
    spec.row_parts = {rows.substr(0, cut), rows.substr(cut)};
    const png_image_ptr image = decode_bytes(build(spec));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixels_of(*image), raw.pixels);
}

TEST(png_decoder, rows_the_data_does_not_reach_are_zeros)
{
    const raw_image raw = sample_image(4, 4, 3, 9);
    png_spec spec = spec_for(raw, {0});
    spec.row_parts[0].resize(2 * (4 * 3 + 1));
    const png_image_ptr image = decode_bytes(build(spec));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixels_of(*image), raw.pixels.substr(0, 24) + std::string(24, '\0'));
}

TEST(png_decoder, every_truncation_is_rejected)
{
    const std::string file = build(valid_spec());
    for (size_t length = 0; length < file.size(); ++length)
        EXPECT_EQ(decode_bytes(file.substr(0, length)), nullptr) << length;
}

// An IDAT of exactly `length` bytes: stored blocks of padding in a 512 x 512 RGB image that the
// data does not fill (four stored blocks: 2 + 4 x 5 + 4 bytes around the data).
std::string idat_of_length(size_t length)
{
    png_spec spec;
    spec.width = spec.height = 512;
    spec.row_parts = {std::string(length - 26, '\0')};
    return build(spec);
}

TEST(png_decoder, idat_of_0x40000_bytes_is_the_largest)
{
    const std::string largest = idat_of_length(0x40000);
    ASSERT_EQ(largest.substr(33, 8), big_endian(0x40000) + "IDAT");
    EXPECT_NE(decode_bytes(largest), nullptr);
    const std::string over = idat_of_length(0x40001);
    ASSERT_EQ(over.substr(33, 8), big_endian(0x40001) + "IDAT");
    EXPECT_EQ(decode_bytes(over), nullptr);
}

// Sizes whose row bytes overflow 32 or 64 bits, or merely ask for far more memory than any of
// our images needs: rejected from the header, before anything is reserved. A decoder that
// multiplied without bounds would allocate a wrapped small buffer and write past it (caught by
// ASan natively), or try to reserve gigabytes (an ASan abort).
TEST(png_decoder, huge_sizes_are_rejected)
{
    struct size_case { uint32_t width, height; uint8_t colour; };
    const size_case cases[] = {
        {0xFFFFFFFFu, 0xFFFFFFFFu, 6}, {0x40000000u, 1, 6}, {0x10000u, 0x10000u, 6},
        {0x55555556u, 3, 2}, {1, 0xFFFFFFFFu, 2}, {4096, 1025, 6}, {0x3FFFFFu, 2, 2},
    };
    for (const size_case& c : cases) {
        png_spec spec;
        spec.width = c.width;
        spec.height = c.height;
        spec.colour = c.colour;
        spec.row_parts = {std::string(64, '\x01')};
        EXPECT_EQ(decode_bytes(build(spec)), nullptr) << c.width << " x " << c.height;
    }
}

TEST(png_decoder, the_largest_accepted_size_decodes)
{
    png_spec spec;
    spec.width = 4096;
    spec.height = 1023;  // (4 x 4096 + 1) x 1023 row bytes: just under the limit
    spec.colour = 6;
    spec.row_parts = {std::string(100, '\0')};
    const png_image_ptr image = decode_bytes(build(spec));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 4096u);
    EXPECT_EQ(image->channels, 4);
}

TEST(png_memory_source, reads_skips_and_refuses_without_consuming)
{
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    png_memory_source source{bytes, sizeof bytes};
    uint8_t out[4] = {};
    ASSERT_TRUE(png_memory_read(&source, out, 2));
    EXPECT_EQ(out[1], 2);
    ASSERT_TRUE(png_memory_read(&source, nullptr, 1));
    EXPECT_FALSE(png_memory_read(&source, out, 3));
    EXPECT_EQ(source.remaining, 2u);
    ASSERT_TRUE(png_memory_read(&source, out, 2));
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(source.remaining, 0u);
}

}  // namespace
