/*
 * Runs dialogs from templates of the program's module: load_template may rewrite a template into
 * one carrying the chosen font, and it is then either created modelessly or run modally. Both ways
 * pass dialog_proc as the procedure and `this` as the init parameter. dialog_proc binds the object
 * at WM_INITDIALOG, stores it in the window's user data and sends each message through dispatch to
 * on_message, then turns a handled result into the dialog procedure's return convention.
 * destroyed_ is set at WM_DESTROY and read by destroy and by the modal assertion.
 */
#include "toolkit/sfc_dialog.h"

#include "log/fatal.h"
#include "toolkit/dialog_template.h"
#include "toolkit/message_box_template.h"
#include "toolkit/sfc_reflect.h"

sfc_dialog::~sfc_dialog() { destroy(); }

const DLGTEMPLATE* sfc_dialog::load_template(int template_id)
{
    const DLGTEMPLATE* tpl = nullptr;
    size_t size = 0;
    if (!find_dialog_template(GetModuleHandleW(nullptr), template_id, tpl, size)) return nullptr;
    // With the system font off the stored template is used as is, and set_font has no effect here
    // either.
    if (!system_font_) return tpl;
    // An empty face is filled once from the message font and kept, so later loads reuse it; if
    // that font cannot be read, the unmodified template is used.
    if (font_face_.empty()) {
        dialog_font font;
        if (!read_message_font(font)) return tpl;
        font_face_ = font.face;
        font_points_ = font.points;
    }
    return cached_template(tpl, size, font_face_, font_points_);
}

bool sfc_dialog::create_modeless(int template_id, HWND parent)
{
    VX_ASSERT(!is_bound(), "sfc_dialog: dialog created twice");
    const DLGTEMPLATE* tpl = load_template(template_id);
    if (tpl == nullptr) return false;
    // The object is bound inside this call, when dialog_proc sees WM_INITDIALOG with `this` as its
    // parameter, which is what the assertion below checks.
    HWND created = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), tpl, parent, dialog_proc,
                                              reinterpret_cast<LPARAM>(this));
    if (created == nullptr) return false;
    VX_ASSERT(created == get(), "sfc_dialog: created window is not the one bound");
    return true;
}

int sfc_dialog::run_modal(int template_id)
{
    VX_ASSERT(!is_bound(), "sfc_dialog: dialog run twice");
    const DLGTEMPLATE* tpl = load_template(template_id);
    if (tpl == nullptr) return -1;
    return run_template(tpl, nullptr);
}

int sfc_dialog::run_modal_builtin(HWND owner)
{
    VX_ASSERT(!is_bound(), "sfc_dialog: dialog run twice");
    dialog_font font;
    if (!read_message_font(font)) return -1;
    size_t size = 0;
    const DLGTEMPLATE* builtin = message_box_template(size);
    // The built-in template always gets the freshly read message font; the object's own font
    // settings are not consulted.
    return run_template(cached_template(builtin, size, font.face, font.points), owner);
}

int sfc_dialog::run_template(const DLGTEMPLATE* tpl, HWND owner)
{
    // Blocks until end() calls EndDialog; the value passed there is what comes back here.
    INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), tpl, owner, dialog_proc,
                                             reinterpret_cast<LPARAM>(this));
    // A dialog that could not be created at all never bound the object.
    VX_ASSERT(!is_bound() || destroyed(), "sfc_dialog: modal dialog returned alive");
    return static_cast<int>(result);
}

void sfc_dialog::end(int result) { EndDialog(bound(), result); }

void sfc_dialog::destroy()
{
    // Unbound or already destroyed means nothing to do, so a second call and the destructor after
    // a modal run are no-ops.
    if (!is_bound() || destroyed()) return;
    // DestroyWindow sends WM_DESTROY before returning, so on_message has already set destroyed_
    // when the assertion runs.
    DestroyWindow(get());
    VX_ASSERT(destroyed(), "sfc_dialog: window survived DestroyWindow");
}

// The one trampoline from a dialog window to its object: the object arrives with WM_INITDIALOG
// and is kept in the window's user data. Messages before WM_INITDIALOG (WM_SETFONT) and after
// WM_NCDESTROY get default processing.
INT_PTR CALLBACK sfc_dialog::dialog_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    VX_ASSERT(IsWindow(hwnd), "sfc_dialog: message for no window");
    auto* self = reinterpret_cast<sfc_dialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) {
        // FALSE leaves the message to the dialog manager's default handling.
        if (msg != WM_INITDIALOG) return FALSE;
        self = reinterpret_cast<sfc_dialog*>(lparam);
        self->bind(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    // Cleared before dispatch so the dying window no longer leads to the object; this last message
    // itself still reaches it.
    if (msg == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    sfc_message message = make_sfc_message(hwnd, msg, wparam, lparam);
    // An unhandled message returns FALSE, so the default handling applies.
    if (!self->dispatch(message)) return FALSE;
    switch (msg) {
    // For these colour messages a dialog procedure returns the brush itself rather than setting
    // DWLP_MSGRESULT.
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        return static_cast<INT_PTR>(message.result);  // the brush
    default:
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, message.result);
        return TRUE;
    }
}

bool sfc_dialog::dispatch(sfc_message& message)
{
    VX_ASSERT(message.hwnd == get(), "sfc_dialog: message for another window");
    // Saved for handlers to read through current_message(); each message starts with a result of
    // 0.
    current_ = message;
    message.result = 0;
    return on_message(message);
}

void sfc_dialog::on_command_message(WPARAM wparam)
{
    int id = LOWORD(wparam);
    if (id == IDOK) {
        on_ok();
    } else if (id == IDCANCEL) {
        on_cancel();
    } else {
        on_command(id);
    }
}

bool sfc_dialog::on_message(sfc_message& message)
{
    switch (message.msg) {
    case WM_INITDIALOG:
        on_init();
        return false;
    case WM_DESTROY:
        on_destroy();
        // Set after on_destroy, so that handler still runs with the flag clear; destroy() and
        // run_template's assertion read it afterwards.
        destroyed_ = 1;
        return false;
    case WM_COMMAND:
        on_command_message(message.wparam);
        return true;
    case WM_TIMER:
        on_timer(message.wparam);
        return true;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_NOTIFY:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        // Unless reflection is off, the notification goes back to the child it concerns, and
        // reflect_to_child decides whether it counts as handled.
        return !reflection_off_ && reflect_to_child(get(), message);
    default:
        return false;
    }
}
