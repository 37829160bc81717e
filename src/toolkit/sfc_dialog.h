#pragma once
#include <string>

#include "toolkit/sfc_hwnd.h"
#include "toolkit/sfc_message.h"

// A dialog made from a dialog template of the program's module. The object is bound to its window
// during WM_INITDIALOG and turns the dialog's messages into calls of the handlers below; it is
// marked destroyed at WM_DESTROY and stays bound to the dead handle afterwards.
class sfc_dialog : public sfc_hwnd {
public:
    sfc_dialog() = default;
    // Destroys the window of a live modeless dialog.
    ~sfc_dialog() override;

    // Creates the dialog from RT_DIALOG `template_id` as a modeless child of `parent`; false when
    // the template is missing or the window could not be created. The object must be unbound.
    [[nodiscard]] bool create_modeless(int template_id, HWND parent);
    // Runs the dialog modally without an owner; its result, or -1 when the template is missing.
    int run_modal(int template_id);
    // Runs the built-in message-box template modally, owned by `owner` (may be null), always in
    // the system's message font; -1 when that font cannot be read.
    int run_modal_builtin(HWND owner);
    void end(int result);
    void destroy();
    bool destroyed() const { return destroyed_ != 0; }

    // Off: the template keeps its own font. A face of L"" means the system's message font.
    void use_system_font(bool on) { system_font_ = on ? 1 : 0; }
    void set_font(const std::wstring& face, int points)
    {
        font_face_ = face;
        font_points_ = points;
    }
    void set_reflection_off(bool off) { reflection_off_ = off ? 1 : 0; }

protected:
    virtual void on_init() {}
    virtual void on_destroy() {}
    virtual void on_ok() {}
    // IDCANCEL also comes from the Esc key and the close box.
    virtual void on_cancel() { end(IDCANCEL); }
    virtual void on_command(int /*id*/) {}
    virtual void on_timer(UINT_PTR /*id*/) {}
    // The dispatcher: derived classes catch further messages and call this for the rest.
    virtual bool on_message(sfc_message& message);

    const sfc_message& current_message() const { return current_; }

private:
    static INT_PTR CALLBACK dialog_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
    bool dispatch(sfc_message& message);
    void on_command_message(WPARAM wparam);
    const DLGTEMPLATE* load_template(int template_id);
    int run_template(const DLGTEMPLATE* tpl, HWND owner);

    uint8_t destroyed_ = 0;
    uint8_t system_font_ = 1;
    std::wstring font_face_;
    int font_points_ = 0;
    sfc_message current_;
    uint8_t reflection_off_ = 0;
};
