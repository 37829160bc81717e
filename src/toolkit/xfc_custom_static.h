#pragma once
// A static control of a dialog that the program paints itself, through a back buffer.
#include <cstdint>

#include "toolkit/gdi_handles.h"
#include "toolkit/memory_dc.h"
#include "toolkit/sfc_window.h"

// Takes over a "Static" control: makes it owner-drawn and paints it on WM_PAINT, on the reflected
// WM_DRAWITEM and on WM_PRINT / WM_PRINTCLIENT. Double-buffered (the default), the drawing goes to
// a memory surface the size of the client area, kept between paints, and reaches the screen in one
// copy, so that the control does not flicker while it is drawn in layers.
class xfc_custom_static : public sfc_window {
public:
    xfc_custom_static() = default;
    ~xfc_custom_static() override;

    const wchar_t* class_name() const override { return L"Static"; }
    void set_double_buffered(bool on) { double_buffered_ = on ? 1 : 0; }
    // The back buffer's context, null before the first buffered paint (for inspection).
    HDC back_buffer() const { return back_buffer_.get(); }

protected:
    void on_attached() override;
    bool on_message(sfc_message& message) override;
    // True when the background has been erased; the default leaves it to the control.
    virtual bool on_erase(sfc_hdc dc);
    // Draws the whole control; true when the drawing is complete and may be shown.
    virtual bool paint(sfc_hdc dc) = 0;

private:
    void buffered_paint(HDC target);

    uint8_t double_buffered_ = 1;
    sfc_memory_dc back_buffer_;
    int saved_state_ = 0;  // SaveDC's number while paint() runs on the back buffer, else 0
};
