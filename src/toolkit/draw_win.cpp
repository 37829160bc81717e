/*
 * Draws colour fills and bitmaps onto device contexts, choosing between plain GDI and AlphaBlend
 * by alpha. An opaque fill is painted directly with ExtTextOutW. A translucent fill is painted
 * opaquely into a memory layer the size of the rectangle, which blit then blends onto the target
 * at the colour's alpha. blit and draw_bitmap both reach AlphaBlend through alpha_blend, which
 * looks up the msimg32 function table on every call. Failures are reported through the callback
 * and returned as false.
 */
#include "toolkit/draw.h"

#include <algorithm>

#include "platform/entry_points.h"

namespace {

// msimg32 is not a known DLL: AlphaBlend comes through the resolver, never from an import.
bool alpha_blend(HDC target, const RECT& to, HDC source, const RECT& from, BLENDFUNCTION blend, api_error_cb* cb)
{
    const msimg32_functions* msimg32 = nullptr;
    // If the function table cannot be had, the blend fails without drawing.
    if (!get_system_functions(msimg32, cb))
        return false;
    // Each rectangle gives an origin and a size, and AlphaBlend stretches when the two sizes
    // differ. Both callers in this file pass equal sizes.
    if (!msimg32->AlphaBlend(target, to.left, to.top, to.right - to.left, to.bottom - to.top, source, from.left,
                             from.top, from.right - from.left, from.bottom - from.top, blend)) {
        VX_REPORT(cb, "AlphaBlend", GetLastError());
        return false;
    }
    return true;
}

// Puts the smaller coordinate first: {10,5,2,1} becomes {2,1,10,5}, so the layer size is never
// negative.
RECT normalised(const RECT& rect)
{
    return RECT{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                std::max(rect.top, rect.bottom)};
}

bool fill_opaque(HDC dc, const RECT& rect, COLORREF colour, api_error_cb* cb)
{
    // GDI leaves the alpha byte of what it draws at 0, and on a glass frame or in a layered
    // window 0, 0, 0 with alpha 0 shows through: the nearest colour to black keeps the pixel.
    if (colour == RGB(0, 0, 0))
        colour = RGB(1, 0, 0);
    // ETO_OPAQUE with no text fills the rectangle with the background colour set here.
    SetBkColor(dc, colour);
    if (!ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr)) {
        VX_REPORT(cb, "ExtTextOutW", GetLastError());
        return false;
    }
    return true;
}

}  // namespace

bool fill(sfc_hdc dc, const RECT& rect, sfc_color colour, api_error_cb* cb)
{
    VX_ASSERT(colour.valid, "fill with an unset colour");
    VX_ASSERT(dc.get() != nullptr, "fill on no device context");
    // Alpha 0 draws nothing and succeeds without touching the context.
    if (colour.alpha() == 0)
        return true;
    if (colour.alpha() == 255)
        return fill_opaque(dc.get(), rect, colour.rgb(), cb);
    // The layer covers only the rectangle: its own rect starts at 0, 0 and is blended back at the
    // rectangle's corner.
    const RECT area = normalised(rect);
    sfc_memory_dc layer;
    if (!layer.create(area.right - area.left, area.bottom - area.top, dc.get(), false, cb))
        return false;
    if (!fill_opaque(layer.get(), layer.rect(), colour.rgb(), cb))
        return false;
    // The alpha here is between 1 and 254, so blit takes its AlphaBlend path.
    return blit(layer.view(), layer.rect(), dc, area.left, area.top, colour.alpha(), cb);
}

bool fill(sfc_hdc dc, const RECT& rect, COLORREF colour, api_error_cb* cb)
{
    // A zero top byte makes the colour opaque, and a non-zero top byte is used as the alpha.
    return fill(dc, rect, sfc_color::from_colorref(colour), cb);
}

bool blit(sfc_hdc source, const RECT& source_rect, sfc_hdc target, int x, int y, int alpha, api_error_cb* cb)
{
    const int width = source_rect.right - source_rect.left;
    const int height = source_rect.bottom - source_rect.top;
    // Only 1 to 254 blend. Alpha 0, 255 and out-of-range values all copy with BitBlt, so alpha 0
    // here copies rather than skipping.
    if (alpha >= 1 && alpha <= 254) {
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), 0};
        return alpha_blend(target.get(), RECT{x, y, x + width, y + height}, source.get(), source_rect, blend, cb);
    }
    if (!BitBlt(target.get(), x, y, width, height, source.get(), source_rect.left, source_rect.top, SRCCOPY)) {
        VX_REPORT(cb, "BitBlt", GetLastError());
        return false;
    }
    return true;
}

bool draw_bitmap(sfc_hdc target, sfc_hbitmap bitmap, int x, int y, api_error_cb* cb)
{
    BITMAP description{};
    if (GetObjectW(bitmap.get(), sizeof description, &description) != sizeof description) {
        VX_REPORT(cb, "GetObjectW", GetLastError());
        return false;
    }
    HDC source = CreateCompatibleDC(target.get());
    if (!source) {
        VX_REPORT(cb, "CreateCompatibleDC", GetLastError());
        return false;
    }
    bool drawn = false;
    {
        // The selection ends with this block, so the caller's bitmap is selected out before the
        // context is deleted below.
        const sfc_select_object holding(source, bitmap.get());
        if (!holding.selected()) {
            VX_REPORT(cb, "SelectObject", GetLastError());
        } else {
            // AC_SRC_ALPHA, only for 32-bit bitmaps, makes each pixel's alpha count. The constant
            // 255 leaves those values unscaled.
            const BYTE format = description.bmBitsPixel == 32 ? AC_SRC_ALPHA : 0;
            const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, format};
            const RECT whole{0, 0, description.bmWidth, description.bmHeight};
            drawn = alpha_blend(target.get(), RECT{x, y, x + whole.right, y + whole.bottom}, source, whole, blend, cb);
        }
    }
    DeleteDC(source);
    return drawn;
}
