// Fuzzes the PNG decoder: whatever the file, it reads only what the source holds, writes only
// into its image, and an image it returns is consistent with its header; a decoded file decodes
// the same from a second read.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "toolkit/png_decoder.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

size_t image_bytes(const png_image& image) { return png_row_stride(image) * image.height; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    png_memory_source source{data, size};
    const png_image_ptr image = decode_png(png_memory_read, &source);
    check(source.remaining <= size);
    if (!image)
        return 0;
    check(image->channels == 3 || image->channels == 4);
    check(image->width > 0 && image->height > 0);
    const size_t bytes = image_bytes(*image);
    for (uint32_t y = 0; y < image->height; ++y)
        check(png_image_rows(*image)[y * png_row_stride(*image)] <= 4);

    png_memory_source again{data, size};
    const png_image_ptr second = decode_png(png_memory_read, &again);
    check(second && again.remaining == source.remaining);
    // Reads every row byte of both images: an allocation too small for its header shows in ASan.
    check(std::memcmp(png_image_rows(*second), png_image_rows(*image), bytes) == 0);
    return 0;
}
