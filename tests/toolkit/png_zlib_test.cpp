// The PNG decoder on files whose image data zlib compressed (dynamic and fixed Huffman blocks,
// long matches, every level's choices): an encoder independent of our own writer and decoder.
#include <zlib.h>

#include <gtest/gtest.h>

#include "toolkit/png_test_support.h"
#include "toolkit/png_writer.h"

namespace {

using namespace png_writer;

std::string zlib_compress(const std::string& data, int level)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(data.data()),
                        static_cast<uLong>(data.size()), level),
              Z_OK);
    out.resize(size);
    return out;
}

struct zlib_case {
    uint32_t width, height;
    uint8_t channels;
    std::vector<uint8_t> types;
    int level;
    bool smooth;  // a gradient (long matches after filtering) instead of noise
};

TEST(png_zlib, decodes_what_zlib_compressed)
{
    const zlib_case cases[] = {
        {177, 96, 3, {0, 1, 2, 3, 4}, 9, true}, {64, 64, 4, {0, 4}, 6, false}, {33, 17, 3, {2, 3}, 1, false},
        {120, 40, 4, {1, 2, 3, 4, 0}, 9, true}, {5, 300, 3, {0, 4, 3}, 0, false}, {300, 5, 4, {2, 3}, 6, true},
    };
    for (const zlib_case& c : cases) {
        raw_image raw = sample_image(c.width, c.height, c.channels, c.width + c.height);
        if (c.smooth)
            for (size_t i = 0; i < raw.pixels.size(); ++i)
                raw.pixels[i] = static_cast<char>((i / c.channels) % c.width + (i / (c.width * c.channels)) * 2 + i % c.channels * 40);
        // A whole zlib stream from zlib itself, header and Adler-32 included, in one IDAT.
        const std::string stream = zlib_compress(filter_rows(raw, c.types), c.level);
        std::string file = "\x89PNG\r\n\x1a\n" + big_endian(13) + "IHDR" + big_endian(c.width) + big_endian(c.height);
        file += std::string{8, static_cast<char>(c.channels == 4 ? 6 : 2), 0, 0, 0} + big_endian(0);
        file += chunk("IDAT", stream) + chunk("IEND", "");
        const png_image_ptr image = decode_bytes(file);
        ASSERT_NE(image, nullptr) << c.width << " x " << c.height << " level " << c.level;
        EXPECT_EQ(pixels_of(*image), raw.pixels) << c.width << " x " << c.height << " level " << c.level;
    }
}

}  // namespace
