/*
 * Turns a decoded PNG image into a 32-bit bottom-up DIB section, copying its rows in reverse order
 * and reordering each pixel from R, G, B (and A) to B, G, R, A, with 255 as alpha for 3-channel
 * images.
 */
#include "toolkit/png_bitmap.h"

namespace {

// Copies width pixels of one row; e.g. RGB bytes 10, 20, 30 become 30, 20, 10, 255.
void copy_row(const uint8_t* pixels, uint32_t width, uint8_t channels, uint8_t* out)
{
    for (uint32_t x = 0; x < width; ++x, pixels += channels, out += 4) {
        out[0] = pixels[2];
        out[1] = pixels[1];
        out[2] = pixels[0];
        out[3] = channels == 4 ? pixels[3] : 255;
    }
}

}  // namespace

HBITMAP png_to_bitmap(const png_image& image, api_error_cb* cb)
{
    if (image.channels != 3 && image.channels != 4) {
        VX_REPORT(cb, "$png_to_bitmap", check_failed, static_cast<unsigned long>(image.channels));
        return nullptr;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(image.width);
    info.bmiHeader.biHeight = static_cast<LONG>(image.height);  // positive: bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // A section without bits cannot be filled, so it is deleted before returning null.
    if (!bitmap || !bits) {
        VX_REPORT(cb, "CreateDIBSection", GetLastError(), static_cast<unsigned long>(image.width));
        if (bitmap)
            DeleteObject(bitmap);
        return nullptr;
    }
    // Each source row of stride bytes begins with its filter-type byte, skipped by the + 1 below;
    // y-- > 0 runs y from height - 1 down to 0, and output rows are width x 4 bytes with no
    // padding, as 32-bit DIB rows need none.
    const size_t stride = png_row_stride(image);
    const uint8_t* row = png_image_rows(image);
    auto* out = static_cast<uint8_t*>(bits);
    // The bitmap's first row is the image's last.
    for (uint32_t y = image.height; y-- > 0; out += size_t{image.width} * 4)
        copy_row(row + size_t{y} * stride + 1, image.width, image.channels, out);
    return bitmap;
}
