/*
 * Makes new 32-bit bitmaps: empty bottom-up DIB sections, rectangles cut out of existing bitmaps,
 * and the logo decoded from a PNG resource. crop first checks the rectangle against the source's
 * size and then takes one of two paths. A bottom-up 32-bit section whose pixels can be reached is
 * copied row by row, alpha included. Anything else is drawn by blit into a new section and then
 * made opaque. Every failure path returns an empty bitmap.
 */
#include "toolkit/bitmap_ops.h"

#include <cstdint>
#include <cstring>

#include "toolkit/draw.h"
#include "toolkit/memory_dc.h"
#include "toolkit/png_bitmap.h"
#include "toolkit/png_resource.h"

namespace {

// Right and bottom are exclusive edges, so the rectangle must be non-empty and lie wholly inside
// the source. For a 16 x 16 bitmap, {0,0,16,16} fits, while {8,0,8,4} (zero width) and {0,0,17,16}
// are refused.
bool inside(const RECT& rect, LONG width, LONG height)
{
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
           rect.right <= width && rect.bottom <= height;
}

// BITMAP's height is positive for either row order; the section's own header tells.
bool bottom_up_section(HBITMAP bitmap)
{
    // GetObjectW fills the whole DIBSECTION only for a DIB section, so a device-dependent bitmap
    // gives false here and goes to the drawn path.
    DIBSECTION section{};
    return GetObjectW(bitmap, sizeof section, &section) == sizeof section && section.dsBmih.biHeight > 0;
}

// Both bitmaps bottom-up: the image line y of the source is its row height - y - 1.
sfc_bitmap crop_rows(const BITMAP& source, const RECT& rect, api_error_cb* cb)
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    sfc_bitmap out;
    if (!create_dib(out, width, height, cb))
        return out;
    const BITMAP target = out.view().description();
    const auto* from = static_cast<const uint8_t*>(source.bmBits);
    auto* to = static_cast<uint8_t*>(target.bmBits);
    const size_t row_bytes = size_t(width) * 4;
    for (int line = 0; line < height; ++line) {
        const size_t source_row = size_t(source.bmHeight - (rect.top + line) - 1);
        const size_t target_row = size_t(height - line - 1);
        // Each bitmap's row stride comes from its own bmWidthBytes, and rect.left * 4 skips the
        // pixels to the left of the rectangle.
        std::memcpy(to + target_row * size_t(target.bmWidthBytes),
                    from + source_row * size_t(source.bmWidthBytes) + size_t(rect.left) * 4, row_bytes);
    }
    return out;
}

// A device-dependent bitmap (or one of another depth) is drawn into a new 32-bit section.
sfc_bitmap crop_drawn(HBITMAP source, const RECT& rect, api_error_cb* cb)
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    void* bits = nullptr;
    sfc_bitmap out(create_bitfields_dib(width, height, &bits, cb));
    if (!out)
        return out;
    // The source and the new section each need their own context for the blit to copy between
    // them.
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    bool copied = false;
    if (!from || !to) {
        VX_REPORT(cb, "CreateCompatibleDC", GetLastError());
    } else {
        // The selections end with this block, so both bitmaps are selected out before the contexts
        // are deleted. If either selection fails, copied stays false and no blit is made.
        const sfc_select_object reading(from, source);
        const sfc_select_object writing(to, out.get());
        // Alpha 255 makes blit do a plain SRCCOPY BitBlt.
        copied = reading.selected() && writing.selected() &&
                 blit(sfc_hdc(from), rect, sfc_hdc(to), 0, 0, 255, cb);
    }
    if (from)
        DeleteDC(from);
    if (to)
        DeleteDC(to);
    if (!copied)
        return sfc_bitmap();
    GdiFlush();  // the section's memory is read below
    // GDI draws colours and leaves the alpha byte at 0: the part is opaque.
    auto* pixel = static_cast<uint8_t*>(bits);
    // Only the fourth byte of each 4-byte pixel is set. n counts width * height pixels with no row
    // padding, since 32-bit rows need none.
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
        pixel[i * 4 + 3] = 0xFF;
    return out;
}

}  // namespace

bool create_dib(sfc_bitmap& bitmap, int width, int height, api_error_cb* cb)
{
    // An existing handle here would be lost without being freed, so it is treated as a programming
    // error.
    VX_ASSERT(!bitmap, "create_dib into a bitmap that exists");
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // positive: bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap) {
        VX_REPORT(cb, "CreateDIBSection", GetLastError(), "%d x %d", width, height);
        return false;
    }
    return true;
}

sfc_bitmap crop(sfc_hbitmap source, const RECT& rect, api_error_cb* cb)
{
    const BITMAP& description = source.description();
    if (!inside(rect, description.bmWidth, description.bmHeight)) {
        // check_failed stands in for a system error code; the report lists the rectangle and the
        // source's size.
        VX_REPORT(cb, "$crop", check_failed, "%ld %ld %ld %ld of %ld x %ld", rect.left, rect.top, rect.right,
                  rect.bottom, description.bmWidth, description.bmHeight);
        return sfc_bitmap();
    }
    // A bottom-up 32-bit section with its pixels at hand is copied row by row, alpha included.
    if (description.bmBitsPixel == 32 && description.bmBits && bottom_up_section(source.get()))
        return crop_rows(description, rect, cb);
    // A device-dependent bitmap, another depth, or a top-down section all take the drawing path.
    return crop_drawn(source.get(), rect, cb);
}

bool load_logo_bitmap(sfc_bitmap& bitmap, api_error_cb* cb)
{
    VX_ASSERT(!bitmap, "load_logo_bitmap into a bitmap that exists");
    const png_image_ptr image = load_png_resource(cb);
    // With no image, false is returned and the bitmap stays empty.
    if (!image)
        return false;
    // The bitmap owns whatever handle png_to_bitmap returns, and the result is whether there was
    // one.
    bitmap.reset(png_to_bitmap(*image, cb));
    return static_cast<bool>(bitmap);
}
