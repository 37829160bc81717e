#pragma once
// A memory surface: a memory device context with a bitmap of its own selected into it.
#include <windows.h>

#include "log/api_error.h"
#include "toolkit/gdi_handles.h"

// Owns the context and its bitmap (move-only, empty when the context is null). Freeing selects
// the context's first bitmap back, deletes the context and then the surface's bitmap.
class sfc_memory_dc {
public:
    sfc_memory_dc() = default;
    sfc_memory_dc(const sfc_memory_dc&) = delete;
    sfc_memory_dc& operator=(const sfc_memory_dc&) = delete;
    sfc_memory_dc(sfc_memory_dc&& other) noexcept;
    sfc_memory_dc& operator=(sfc_memory_dc&& other) noexcept;
    ~sfc_memory_dc() { free(); }

    // A surface of width x height compatible with reference (the screen's when null). Its bitmap
    // is a compatible bitmap, or, when that fails or force_dib is set, a 32-bit bottom-up DIB
    // section whose BI_BITFIELDS masks put alpha in the top byte (B, G, R, A in memory).
    // Creating into a surface that exists is a programming error.
    [[nodiscard]] bool create(int width, int height, HDC reference, bool force_dib, api_error_cb* cb = nullptr);
    // Takes the bitmap (the surface owns it from now on, also when this fails) into a context
    // compatible with the screen; the size comes from the bitmap.
    [[nodiscard]] bool attach(sfc_bitmap bitmap, api_error_cb* cb = nullptr);
    // For a double-buffered window: a surface the size of the window's client area, compatible
    // with reference; the existing one is kept when its size is right.
    [[nodiscard]] bool prepare(HWND window, HDC reference, api_error_cb* cb = nullptr);
    void free();

    HDC get() const { return dc_; }
    sfc_hdc view() const { return sfc_hdc(dc_); }
    HBITMAP bitmap() const { return bitmap_; }
    explicit operator bool() const { return dc_ != nullptr; }
    // Always (0, 0, width, height).
    const RECT& rect() const { return rect_; }
    int width() const { return rect_.right; }
    int height() const { return rect_.bottom; }

private:
    [[nodiscard]] bool take(HDC dc, HBITMAP bitmap, int width, int height, api_error_cb* cb);

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ first_bitmap_ = nullptr;  // the context's own 1 x 1 bitmap, selected back before DeleteDC
    RECT rect_{};
};

// The 32-bit DIB section the forced surfaces use, also for the bitmaps cut out of others.
[[nodiscard]] HBITMAP create_bitfields_dib(int width, int height, void** bits, api_error_cb* cb = nullptr);
