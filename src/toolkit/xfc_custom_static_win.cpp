/*
 * Paints an owner-drawn static through the subclass's paint. WM_PAINT, the reflected WM_DRAWITEM,
 * WM_PRINT and WM_PRINTCLIENT all end in buffered_paint. That routine prepares the back buffer
 * against the target, runs paint on it between SaveDC and RestoreDC, and copies the result out
 * with one BitBlt. When buffering is off or prepare fails, paint draws straight onto the target.
 */
#include "toolkit/xfc_custom_static.h"

#include "log/fatal.h"

xfc_custom_static::~xfc_custom_static()
{
    back_buffer_.free();
}

void xfc_custom_static::on_attached()
{
    // SS_OWNERDRAW is a value of the SS_TYPEMASK field, not a flag: the old type is cleared first.
    set_style((get_style() & ~static_cast<LONG>(SS_TYPEMASK)) | SS_OWNERDRAW);
    // Invalidating and updating at once gives the control its first owner-drawn paint now, rather
    // than at some later update.
    redraw(RDW_INVALIDATE | RDW_UPDATENOW);
}

bool xfc_custom_static::on_erase(sfc_hdc)
{
    return false;
}

bool xfc_custom_static::on_message(sfc_message& message)
{
    switch (message.msg) {
    case WM_PAINT: {
        sfc_paint_dc dc(message.hwnd);
        buffered_paint(dc.get());
        message.result = 0;
        return true;
    }
    // A false from on_erase hands WM_ERASEBKGND on to the default handling, which erases as a
    // Static does.
    case WM_ERASEBKGND:
        if (!on_erase(sfc_hdc(reinterpret_cast<HDC>(message.wparam))))
            return false;
        message.result = 1;
        return true;
    case WM_DRAWITEM:
        buffered_paint(reinterpret_cast<const DRAWITEMSTRUCT*>(message.lparam)->hDC);
        message.result = TRUE;
        return true;
    case WM_PRINT:
    case WM_PRINTCLIENT:
        buffered_paint(reinterpret_cast<HDC>(message.wparam));
        message.result = 0;
        return true;
    default:
        return sfc_window::on_message(message);
    }
}

void xfc_custom_static::buffered_paint(HDC target)
{
    // Without memory for a back buffer the control is still drawn, directly, flicker and all.
    if (!double_buffered_ || !back_buffer_.prepare(get(), target)) {
        (void)paint(sfc_hdc(target));
        return;
    }
    VX_ASSERT(back_buffer_.get() != nullptr, "xfc_custom_static: back buffer without context");
    VX_ASSERT(saved_state_ == 0, "xfc_custom_static: back buffer state already saved");
    // The buffer is kept between paints, so whatever paint selects or changes in its context is
    // undone by RestoreDC before the next paint.
    saved_state_ = SaveDC(back_buffer_.get());
    VX_ASSERT(saved_state_ != 0, "xfc_custom_static: SaveDC failed on the back buffer");
    // A paint that returns false is not copied, and the screen keeps what it showed before.
    if (paint(back_buffer_.view()))
        BitBlt(target, 0, 0, back_buffer_.width(), back_buffer_.height(), back_buffer_.get(), 0, 0, SRCCOPY);
    VX_ASSERT(RestoreDC(back_buffer_.get(), saved_state_), "xfc_custom_static: RestoreDC failed on the back buffer");
    saved_state_ = 0;
}
