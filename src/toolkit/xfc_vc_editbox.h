#pragma once
// A single-line edit box whose line sits in the vertical middle of a taller box.
#include "toolkit/sfc_controls.h"
#include "toolkit/sfc_window.h"

// Takes over an "Edit" control: the non-client area grows by the strips above and below the line
// of text, so the system's edit control draws its line centred, and the strips are painted in the
// colour of the field. Ctrl+A selects all of the text.
class xfc_vc_editbox : public sfc_window {
public:
    const wchar_t* class_name() const override { return L"Edit"; }
    // In window coordinates (relative to the window's top-left corner); empty when the line is as
    // high as the client area or higher.
    const RECT& top_strip() const { return top_strip_; }
    const RECT& bottom_strip() const { return bottom_strip_; }
    int left_border() const { return left_border_; }
    // Enter in the box posts `message` (wparam 0, lparam 0) to `target` instead of reaching the
    // dialog's default button; a null target or a message of 0 turns it off.
    void notify_enter(HWND target, UINT message)
    {
        enter_target_ = target;
        enter_message_ = message;
    }

protected:
    void on_attached() override;
    bool on_message(sfc_message& message) override;

private:
    void on_nccalcsize(sfc_message& message);
    void on_ncpaint(sfc_message& message);
    int line_height() const;
    bool on_getdlgcode(sfc_message& message);

    sfc_heditbox edit_;
    RECT top_strip_{};
    RECT bottom_strip_{};
    int left_border_ = 0;
    UINT enter_message_ = 0;
    HWND enter_target_ = nullptr;
};
