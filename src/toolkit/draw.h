#pragma once
// Colour fills with alpha and bitmap blits with constant or per-pixel alpha.
#include <windows.h>

#include <cstdint>

#include "log/api_error.h"
#include "toolkit/gdi_handles.h"
#include "toolkit/memory_dc.h"

// A colour with alpha: red, green and blue in the low three bytes as in a COLORREF, alpha in
// the top byte (255 opaque, 0 invisible), and whether it has been set at all.
struct sfc_color {
    uint32_t value = 0;
    bool valid = false;

    static sfc_color rgba(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
    {
        return {static_cast<uint32_t>(RGB(red, green, blue)) | (uint32_t{alpha} << 24), true};
    }
    // A COLORREF with a zero top byte is opaque: COLORREFs never carry alpha.
    static sfc_color from_colorref(COLORREF colour)
    {
        const uint32_t value = static_cast<uint32_t>(colour);
        return {(value & 0xFF000000u) ? value : (value | 0xFF000000u), true};
    }
    COLORREF rgb() const { return static_cast<COLORREF>(value & 0x00FFFFFFu); }
    uint8_t alpha() const { return static_cast<uint8_t>(value >> 24); }
};

// Fills the rectangle: opaquely at alpha 255, not at all at alpha 0, and blended over what is
// there in between. An invalid colour or an unbound context is a programming error.
[[nodiscard]] bool fill(sfc_hdc dc, const RECT& rect, sfc_color colour, api_error_cb* cb = nullptr);
[[nodiscard]] bool fill(sfc_hdc dc, const RECT& rect, COLORREF colour, api_error_cb* cb = nullptr);

// Copies source_rect of the source to (x, y) of the target: blended with the constant alpha for
// 1 to 254, copied (SRCCOPY) for any other value.
[[nodiscard]] bool blit(sfc_hdc source, const RECT& source_rect, sfc_hdc target, int x, int y, int alpha,
                        api_error_cb* cb = nullptr);

// Draws the whole bitmap at (x, y) unscaled. A 32-bit bitmap is blended by its per-pixel alpha,
// which AlphaBlend takes as premultiplied (colour bytes already multiplied by alpha / 255); other
// depths are drawn opaque. The bitmap stays the caller's and must not be selected elsewhere.
[[nodiscard]] bool draw_bitmap(sfc_hdc target, sfc_hbitmap bitmap, int x, int y, api_error_cb* cb = nullptr);
