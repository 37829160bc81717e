#pragma once
#include <windows.h>

#include <string>

#include "toolkit/sfc_controls.h"
#include "toolkit/sfc_dialog.h"

// What the caller of the message box hands in. It lives on the caller's stack; the remembered
// answer comes back in bits 12-15 of the flags.
struct message_request {
    HWND owner = nullptr;
    std::wstring title;
    std::wstring text;
    unsigned flags = 0;
    HICON icon = nullptr;  // shown when the flags name no icon; none when null
    // Ends the box with its default answer (without one, the set's way out) after this many
    // milliseconds, for runs that nobody watches; 0: the box waits for its answer.
    UINT timeout_ms = 0;
};

// The program's message box: a white upper area with the icon and the text, a grey band with up to
// three buttons and the "don't ask again" box, growing for long texts.
class xfc_message_box : public sfc_dialog {
public:
    explicit xfc_message_box(message_request& request) : request_(&request) {}

    // Shows the box modally; the answer, or -1 when it could not be shown.
    int run() { return run_modal_builtin(request_->owner); }

protected:
    void on_init() override;
    void on_destroy() override;
    void on_cancel() override;
    void on_command(int id) override;
    void on_timer(UINT_PTR id) override;
    bool on_message(sfc_message& message) override;

private:
    void set_up_buttons();
    void set_up_icon();
    void set_up_remember_box();
    void lay_out();
    void grow(int dx, int dy);
    void on_remember_clicked();
    void copy_text();
    bool band_shown() const;
    bool answer_colour(sfc_message& message) const;
    void erase_background(HDC dc) const;

    message_request* request_;
    sfc_hstatic icon_;
    sfc_hstatic text_;
    sfc_hbutton left_;
    sfc_hbutton middle_;
    sfc_hbutton right_;
    sfc_hcheckbox remember_;
    sfc_hwnd band_;
    COLORREF separator_ = 0;
    bool separator_valid_ = false;
    sfc_hbutton* answer_buttons_[3] = {};
    int left_answer_ = -1;
    int middle_answer_ = -1;
    int right_answer_ = -1;
    int esc_answer_ = 0;  // 0: Esc and the close box do nothing
    int timeout_answer_ = 0;  // the answer when nobody gives one in time; 0: none
    unsigned remember_option_ = 0;
    bool hot_keys_ = false;
};
