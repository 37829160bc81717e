#pragma once
// Decoding test files from memory and reading the result back as plain pixels.
#include <string>

#include "toolkit/png_decoder.h"

inline png_image_ptr decode_bytes(const std::string& file)
{
    png_memory_source source{reinterpret_cast<const uint8_t*>(file.data()), file.size()};
    return decode_png(png_memory_read, &source);
}

// The pixel bytes of every row without the filter-type bytes.
inline std::string pixels_of(const png_image& image)
{
    std::string out;
    const size_t stride = png_row_stride(image);
    const uint8_t* rows = png_image_rows(image);
    for (uint32_t y = 0; y < image.height; ++y)
        out.append(reinterpret_cast<const char*>(rows + y * stride + 1), stride - 1);
    return out;
}
