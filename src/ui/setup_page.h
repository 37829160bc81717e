#pragma once
#include "toolkit/sfc_dialog.h"
#include "ui/setup_frame.h"

// One page of the wizard: a modeless child dialog of the frame, shown while it is the current page.
class setup_page : public sfc_dialog {
public:
    // Creates the page's window, hidden and disabled, inside the frame.
    [[nodiscard]] virtual bool create(setup_frame& frame) = 0;
    // The page becomes the current page, or stops being it.
    virtual void on_enter() {}
    virtual void on_leave() {}
    // Next was pressed: true lets the wizard move on.
    virtual bool on_next() { return true; }
    // Esc in a multi-line edit box (the folder box is one) reaches the page, not the frame: it is
    // the frame's Esc, which ends the wizard when closing is allowed. Ending the page itself would
    // leave the frame open without a page.
    void on_cancel() override { SendMessageW(frame_->frame_window(), WM_COMMAND, IDCANCEL, 0); }

protected:
    [[nodiscard]] bool create_page(setup_frame& frame, int template_id)
    {
        frame_ = &frame;
        return create_modeless(template_id, frame.frame_window());
    }
    setup_frame& frame() const { return *frame_; }

private:
    setup_frame* frame_ = nullptr;
};
