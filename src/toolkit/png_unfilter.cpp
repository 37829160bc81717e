#include "toolkit/png_unfilter.h"

#include <cstdlib>

namespace {

enum : uint8_t { filter_none = 0, filter_sub = 1, filter_up = 2, filter_average = 3, filter_paeth = 4 };

uint8_t paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// row and above point at the pixel bytes (after the filter-type byte); above is null on the
// first row.
bool unfilter_row(uint8_t type, uint8_t* row, const uint8_t* above, size_t length, size_t bpp)
{
    if (type == filter_none)
        return true;
    for (size_t i = 0; i < length; ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int b = above ? above[i] : 0;
        const int c = above && i >= bpp ? above[i - bpp] : 0;
        int add = 0;
        switch (type) {
        case filter_sub:
            add = a;
            break;
        case filter_up:
            add = b;
            break;
        case filter_average:
            add = (a + b) / 2;
            break;
        case filter_paeth:
            add = paeth(a, b, c);
            break;
        default:
            return false;
        }
        row[i] = static_cast<uint8_t>(row[i] + add);
    }
    return true;
}

}  // namespace

bool png_unfilter(png_image& image)
{
    const size_t stride = png_row_stride(image);
    uint8_t* row = png_image_rows(image);
    const uint8_t* above = nullptr;
    for (uint32_t y = 0; y < image.height; ++y, above = row + 1, row += stride) {
        const uint8_t type = row[0];
        // Average and Paeth are defined with a row above; the format lets an encoder use them
        // on the first row, but our own artwork never does, so such a file is damaged.
        if (y == 0 && (type == filter_average || type == filter_paeth))
            return false;
        if (!unfilter_row(type, row + 1, above, stride - 1, image.channels))
            return false;
    }
    return true;
}
