#pragma once
// Owning wrappers over the GDI objects the interface draws with, and views that never free.
// The type says whether it owns: sfc_hdc, sfc_hbitmap and sfc_hicon are views, copyable and
// never freeing; the others are move-only owners, each with its own empty value (null), whose
// destructor frees the object. Owners hand out views instead of deriving from them, so that an
// owner cannot be sliced into a copy that outlives it.
#include <windows.h>

#include "log/api_error.h"

// A device context someone else owns.
class sfc_hdc {
public:
    sfc_hdc() = default;
    explicit sfc_hdc(HDC dc) : dc_(dc) {}
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HDC dc_ = nullptr;
};

// A window's device context from GetDCEx; keeps its window, since ReleaseDC needs the very
// window the context came from.
class sfc_window_dc {
public:
    sfc_window_dc() = default;
    sfc_window_dc(const sfc_window_dc&) = delete;
    sfc_window_dc& operator=(const sfc_window_dc&) = delete;
    sfc_window_dc(sfc_window_dc&& other) noexcept;
    sfc_window_dc& operator=(sfc_window_dc&& other) noexcept;
    ~sfc_window_dc() { reset(); }

    // The whole window's context (DCX_WINDOW | DCX_CACHE); with a region other than 0 and 1
    // (the values WM_NCPAINT uses for "everything") clipped to it. Acquiring into a wrapper
    // that holds a context is a programming error.
    [[nodiscard]] bool acquire(HWND window, api_error_cb* cb = nullptr);
    [[nodiscard]] bool acquire(HWND window, HRGN region, api_error_cb* cb = nullptr);
    void reset();

    HDC get() const { return dc_; }
    HWND window() const { return window_; }
    sfc_hdc view() const { return sfc_hdc(dc_); }

private:
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

// BeginPaint for the life of the scope, EndPaint at its end. A scope, bound to one WM_PAINT:
// neither copied nor moved.
class sfc_paint_dc {
public:
    explicit sfc_paint_dc(HWND window);
    sfc_paint_dc(const sfc_paint_dc&) = delete;
    sfc_paint_dc& operator=(const sfc_paint_dc&) = delete;
    ~sfc_paint_dc();

    HDC get() const { return dc_; }
    sfc_hdc view() const { return sfc_hdc(dc_); }
    const PAINTSTRUCT& paint() const { return paint_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_ = nullptr;
};

// A bitmap someone else owns, with its description read on first use.
class sfc_hbitmap {
public:
    sfc_hbitmap() = default;
    explicit sfc_hbitmap(HBITMAP bitmap) : bitmap_(bitmap) {}
    HBITMAP get() const { return bitmap_; }
    explicit operator bool() const { return bitmap_ != nullptr; }

    // 0 (and null bits) when the description cannot be read.
    LONG width() const { return description().bmWidth; }
    LONG height() const { return description().bmHeight; }
    WORD bits_per_pixel() const { return description().bmBitsPixel; }
    // A DIB section's pixels; null for a device-dependent bitmap.
    void* bits() const { return description().bmBits; }
    const BITMAP& description() const;

private:
    HBITMAP bitmap_ = nullptr;
    mutable BITMAP description_{};
    mutable bool described_ = false;
};

// An owned bitmap (DeleteObject). The description is read again for every view.
class sfc_bitmap {
public:
    sfc_bitmap() = default;
    explicit sfc_bitmap(HBITMAP bitmap) : bitmap_(bitmap) {}
    sfc_bitmap(const sfc_bitmap&) = delete;
    sfc_bitmap& operator=(const sfc_bitmap&) = delete;
    sfc_bitmap(sfc_bitmap&& other) noexcept : bitmap_(other.release()) {}
    sfc_bitmap& operator=(sfc_bitmap&& other) noexcept;
    ~sfc_bitmap() { reset(); }

    HBITMAP get() const { return bitmap_; }
    explicit operator bool() const { return bitmap_ != nullptr; }
    sfc_hbitmap view() const { return sfc_hbitmap(bitmap_); }
    HBITMAP release();
    void reset(HBITMAP bitmap = nullptr);

private:
    HBITMAP bitmap_ = nullptr;
};

// An icon someone else owns.
class sfc_hicon {
public:
    sfc_hicon() = default;
    explicit sfc_hicon(HICON icon) : icon_(icon) {}
    HICON get() const { return icon_; }
    explicit operator bool() const { return icon_ != nullptr; }

private:
    HICON icon_ = nullptr;
};

// An owned icon (DestroyIcon).
class sfc_icon {
public:
    sfc_icon() = default;
    explicit sfc_icon(HICON icon) : icon_(icon) {}
    sfc_icon(const sfc_icon&) = delete;
    sfc_icon& operator=(const sfc_icon&) = delete;
    sfc_icon(sfc_icon&& other) noexcept : icon_(other.release()) {}
    sfc_icon& operator=(sfc_icon&& other) noexcept;
    ~sfc_icon() { reset(); }

    // The program's icon group 123 at size x size pixels, or at the system's default icon size
    // for 0. Loading into a wrapper that holds an icon is a programming error.
    [[nodiscard]] bool load(int size, api_error_cb* cb = nullptr);

    HICON get() const { return icon_; }
    explicit operator bool() const { return icon_ != nullptr; }
    sfc_hicon view() const { return sfc_hicon(icon_); }
    HICON release();
    void reset(HICON icon = nullptr);

private:
    HICON icon_ = nullptr;
};

// Selects an object into a context for the scope and selects the previous one back at its end,
// so that the object can be freed after the scope and the context never holds a freed object.
class sfc_select_object {
public:
    sfc_select_object(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    sfc_select_object(const sfc_select_object&) = delete;
    sfc_select_object& operator=(const sfc_select_object&) = delete;
    ~sfc_select_object()
    {
        if (old_ && old_ != HGDI_ERROR)
            SelectObject(dc_, old_);
    }
    // False when the selection failed (and nothing will be put back).
    bool selected() const { return old_ && old_ != HGDI_ERROR; }

private:
    HDC dc_;
    HGDIOBJ old_;
};
