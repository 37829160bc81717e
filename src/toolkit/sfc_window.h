#pragma once
#include "toolkit/sfc_hwnd.h"
#include "toolkit/sfc_message.h"

// A control that an object takes over after its dialog created it: the object subclasses the
// window and receives its messages through on_message. Bound with GetDlgItem, it is a view of
// the control: the dialog owns and destroys it. An object that dies before its control takes its
// subclass procedure off again, so the control never calls into a dead object.
class sfc_window : public sfc_hwnd {
public:
    sfc_window() = default;
    ~sfc_window() override;

    // Binds to the dialog's control `id` (its class must be class_name() exactly), then subclasses.
    virtual void attach_to_item(HWND dialog, int id);
    virtual void attach(HWND hwnd);
    // Destroys the bound window unless it is already destroyed.
    virtual void destroy();

    bool destroyed() const { return destroyed_ != 0; }
    bool subclassed() const { return subclassed_ != 0; }
    void set_reflection_off(bool off) { reflection_off_ = off ? 1 : 0; }

protected:
    virtual void on_attached() {}
    // A child created without an identifier gets its own handle as identifier, so every child
    // can be told apart in WM_COMMAND and by GetDlgItem.
    virtual void on_parent_notify(sfc_message& message);
    // The dispatcher: derived classes catch further messages and call this for the rest.
    virtual bool on_message(sfc_message& message);
    virtual void subclass();

    const sfc_message& current_message() const { return current_; }

private:
    static LRESULT CALLBACK subclass_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                          DWORD_PTR object);
    LRESULT dispatch(sfc_message& message);
    void unsubclass();

    uint8_t created_ = 0;
    uint8_t subclassed_ = 0;
    uint8_t destroyed_ = 0;
    sfc_message current_;
    uint8_t reflection_off_ = 0;
};
