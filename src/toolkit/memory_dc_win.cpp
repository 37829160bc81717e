/*
 * Builds and frees memory drawing surfaces: a memory context compatible with a reference or the
 * screen, holding a bitmap of its own. create, attach and prepare each end in take, which selects
 * the bitmap in and records the context's original bitmap, the surface bitmap and the size; free
 * undoes this in reverse order. create_bitfields_dib makes the 32-bit DIB section used when a
 * compatible bitmap fails or is not wanted. Each failing system call is reported to the callback.
 */
#include "toolkit/memory_dc.h"

#include <utility>

namespace {

// The screen's context for the duration of a creation, when the caller names no reference.
class screen_reference {
public:
    // A null reference borrows the desktop window's context for this object's lifetime; a given
    // reference is used as is and never released.
    explicit screen_reference(HDC reference) : dc_(reference)
    {
        if (!dc_) {
            window_ = GetDesktopWindow();
            // owned_ marks what the destructor must give back; a failed GetDC leaves both null,
            // which create reports.
            dc_ = owned_ = GetDC(window_);
        }
    }
    screen_reference(const screen_reference&) = delete;
    screen_reference& operator=(const screen_reference&) = delete;
    ~screen_reference()
    {
        if (owned_)
            ReleaseDC(window_, owned_);
    }
    HDC get() const { return dc_; }

private:
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
    HDC owned_ = nullptr;
};

}  // namespace

HBITMAP create_bitfields_dib(int width, int height, void** bits, api_error_cb* cb)
{
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = width;
    header.bV5Height = height;  // positive: bottom-up
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* pixels = nullptr;
    // The section's pixel memory is allocated by GDI and goes with the bitmap handle.
    HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                      &pixels, nullptr, 0);
    if (!bitmap) {
        VX_REPORT(cb, "CreateDIBSection", GetLastError(), "%d x %d", width, height);
        return nullptr;
    }
    // bits may be null when only the handle is wanted, as create does.
    if (bits)
        *bits = pixels;
    return bitmap;
}

sfc_memory_dc::sfc_memory_dc(sfc_memory_dc&& other) noexcept
    : dc_(std::exchange(other.dc_, nullptr)),
      bitmap_(std::exchange(other.bitmap_, nullptr)),
      first_bitmap_(std::exchange(other.first_bitmap_, nullptr)),
      rect_(std::exchange(other.rect_, RECT{}))
{
}

sfc_memory_dc& sfc_memory_dc::operator=(sfc_memory_dc&& other) noexcept
{
    if (this != &other) {
        free();
        dc_ = std::exchange(other.dc_, nullptr);
        bitmap_ = std::exchange(other.bitmap_, nullptr);
        first_bitmap_ = std::exchange(other.first_bitmap_, nullptr);
        rect_ = std::exchange(other.rect_, RECT{});
    }
    return *this;
}

// Resource exhaustion is reported as an orderly failure: a setup that runs out of GDI objects
// should say so rather than vanish.
bool sfc_memory_dc::create(int width, int height, HDC reference, bool force_dib, api_error_cb* cb)
{
    VX_ASSERT(!dc_, "sfc_memory_dc created twice");
    const screen_reference screen(reference);
    if (!screen.get()) {
        VX_REPORT(cb, "GetDC", GetLastError());
        return false;
    }
    HDC dc = CreateCompatibleDC(screen.get());
    if (!dc) {
        VX_REPORT(cb, "CreateCompatibleDC", GetLastError());
        return false;
    }
    // With force_dib no compatible bitmap is tried; a failed compatible bitmap falls back to the
    // DIB, whose own failure create_bitfields_dib has already reported.
    HBITMAP bitmap = force_dib ? nullptr : CreateCompatibleBitmap(screen.get(), width, height);
    if (!bitmap)
        bitmap = create_bitfields_dib(width, height, nullptr, cb);
    if (!bitmap) {
        // The context is deleted here because take, which would own it, is never reached.
        DeleteDC(dc);
        return false;
    }
    return take(dc, bitmap, width, height, cb);
}

bool sfc_memory_dc::attach(sfc_bitmap bitmap, api_error_cb* cb)
{
    VX_ASSERT(!dc_, "sfc_memory_dc attached twice");
    VX_ASSERT(bitmap.get() != nullptr, "sfc_memory_dc attached to no bitmap");
    BITMAP description{};
    // The bitmap is not released yet, so on this failure it stays with the parameter.
    if (GetObjectW(bitmap.get(), sizeof description, &description) != sizeof description) {
        VX_REPORT(cb, "GetObjectW", GetLastError());
        return false;
    }
    // A null argument gives a context compatible with the screen.
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        VX_REPORT(cb, "CreateCompatibleDC", GetLastError());
        return false;
    }
    // release hands the handle to take, which deletes it itself if selecting fails.
    return take(dc, bitmap.release(), description.bmWidth, description.bmHeight, cb);
}

bool sfc_memory_dc::take(HDC dc, HBITMAP bitmap, int width, int height, api_error_cb* cb)
{
    // On success the returned handle is the bitmap the new context started with; free selects it
    // back so the surface bitmap is no longer selected when it is deleted.
    HGDIOBJ first = SelectObject(dc, bitmap);
    // Both null and HGDI_ERROR mean failure; both handles are freed here, since the callers have
    // already given them up.
    if (!first || first == HGDI_ERROR) {
        VX_REPORT(cb, "SelectObject", GetLastError());
        DeleteDC(dc);
        DeleteObject(bitmap);
        return false;
    }
    dc_ = dc;
    bitmap_ = bitmap;
    first_bitmap_ = first;
    // The rectangle starts at 0, 0, so width() and height() read right and bottom directly.
    rect_ = RECT{0, 0, width, height};
    return true;
}

bool sfc_memory_dc::prepare(HWND window, HDC reference, api_error_cb* cb)
{
    RECT client{};
    if (!GetClientRect(window, &client)) {
        VX_REPORT(cb, "GetClientRect", GetLastError());
        return false;
    }
    // A client area of 800 x 600 against an 800 x 600 surface returns at once; after a resize to
    // 801 wide the old surface is freed and a new one made.
    if (dc_ && client.right - client.left == width() && client.bottom - client.top == height())
        return true;
    free();
    // Always asks for a compatible bitmap first, since force_dib is false.
    return create(client.right - client.left, client.bottom - client.top, reference, false, cb);
}

void sfc_memory_dc::free()
{
    if (dc_) {
        // The original bitmap goes back first, so the surface bitmap is no longer selected when
        // DeleteDC and DeleteObject run.
        SelectObject(dc_, first_bitmap_);
        DeleteDC(dc_);
    }
    if (bitmap_)
        DeleteObject(bitmap_);
    // Every field is cleared, so a second free does nothing and the object can be created again.
    dc_ = nullptr;
    bitmap_ = nullptr;
    first_bitmap_ = nullptr;
    rect_ = RECT{};
}
