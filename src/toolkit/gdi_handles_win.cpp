/*
 * RAII owners of GDI and window handles: a window device context taken with GetDCEx and given back
 * with ReleaseDC, a paint context bracketed by BeginPaint and EndPaint, and bitmaps and icons
 * freed with DeleteObject and DestroyIcon. Moves hand the handle over and leave the source null,
 * so one owner frees it.
 */
#include "toolkit/gdi_handles.h"

#include <utility>

#include "res/resource.h"

sfc_window_dc::sfc_window_dc(sfc_window_dc&& other) noexcept
    : window_(std::exchange(other.window_, nullptr)), dc_(std::exchange(other.dc_, nullptr))
{
}

// The held context is released first, so assigning over it does not leak it; the self-check keeps
// a self-move from releasing the context it would keep.
sfc_window_dc& sfc_window_dc::operator=(sfc_window_dc&& other) noexcept
{
    if (this != &other) {
        reset();
        window_ = std::exchange(other.window_, nullptr);
        dc_ = std::exchange(other.dc_, nullptr);
    }
    return *this;
}

bool sfc_window_dc::acquire(HWND window, api_error_cb* cb)
{
    return acquire(window, nullptr, cb);
}

bool sfc_window_dc::acquire(HWND window, HRGN region, api_error_cb* cb)
{
    VX_ASSERT(!dc_, "sfc_window_dc acquired twice");
    // WM_NCPAINT passes 1 for "the whole frame"; it is no region handle.
    const bool clip = region != nullptr && region != reinterpret_cast<HRGN>(1);
    // DCX_WINDOW covers the whole window, frame included; DCX_CACHE takes a context from the
    // shared cache, which is why reset returns it with ReleaseDC.
    DWORD flags = DCX_WINDOW | DCX_CACHE;
    if (clip)
        flags |= DCX_INTERSECTRGN;
    dc_ = GetDCEx(window, clip ? region : nullptr, flags);
    if (!dc_) {
        VX_REPORT(cb, "GetDCEx", GetLastError());
        return false;
    }
    // The window is stored only on success, because ReleaseDC needs the same window the context
    // came from.
    window_ = window;
    return true;
}

void sfc_window_dc::reset()
{
    if (dc_)
        ReleaseDC(window_, dc_);
    dc_ = nullptr;
    window_ = nullptr;
}

sfc_paint_dc::sfc_paint_dc(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}

sfc_paint_dc::~sfc_paint_dc()
{
    if (dc_)
        EndPaint(window_, &paint_);
}

const BITMAP& sfc_hbitmap::description() const
{
    // GDI is asked once and the answer cached; a failed or short GetObjectW leaves an all-zero
    // description, and a null bitmap returns the description without marking it described.
    if (!described_ && bitmap_) {
        if (GetObjectW(bitmap_, sizeof description_, &description_) != sizeof description_)
            description_ = BITMAP{};
        described_ = true;
    }
    return description_;
}

sfc_bitmap& sfc_bitmap::operator=(sfc_bitmap&& other) noexcept
{
    // Takes other's handle before the old one is deleted, leaving other empty.
    if (this != &other)
        reset(other.release());
    return *this;
}

HBITMAP sfc_bitmap::release()
{
    return std::exchange(bitmap_, nullptr);
}

void sfc_bitmap::reset(HBITMAP bitmap)
{
    HBITMAP old = std::exchange(bitmap_, bitmap);
    if (old)
        DeleteObject(old);
}

sfc_icon& sfc_icon::operator=(sfc_icon&& other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

HICON sfc_icon::release()
{
    return std::exchange(icon_, nullptr);
}

void sfc_icon::reset(HICON icon)
{
    HICON old = std::exchange(icon_, icon);
    if (old)
        DestroyIcon(old);
}

bool sfc_icon::load(int size, api_error_cb* cb)
{
    VX_ASSERT(!icon_, "sfc_icon loaded twice");
    // A size of 0 asks for LR_DEFAULTSIZE, the system's default icon size; otherwise the icon is
    // square, so 32 loads 32 x 32.
    icon_ = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                          size, size, size == 0 ? LR_DEFAULTSIZE : 0));
    if (!icon_) {
        VX_REPORT(cb, "LoadImageW", GetLastError(), static_cast<unsigned long>(size));
        return false;
    }
    return true;
}
