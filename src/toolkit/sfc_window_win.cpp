/*
 * Routes a subclassed control's messages through subclass_proc, which takes the object from the
 * subclass reference data, wraps the message and hands it to dispatch. dispatch calls on_message
 * and, when no handler claims the message, passes it on with DefSubclassProc. subclassed_ is set
 * from subclass until WM_NCDESTROY or the destructor removes the subclass, and destroyed_ is set
 * from WM_DESTROY on.
 */
#include "toolkit/sfc_window.h"

#include <commctrl.h>

#include "log/fatal.h"
#include "toolkit/sfc_reflect.h"

sfc_window::~sfc_window()
{
    // After WM_DESTROY, subclass_proc removes the subclass itself at WM_NCDESTROY, so only a live
    // control needs it taken off here.
    if (subclassed_ && !destroyed_) unsubclass();
}

void sfc_window::attach_to_item(HWND dialog, int id)
{
    bind_item(dialog, id);
    subclass();
}

void sfc_window::attach(HWND hwnd)
{
    bind(hwnd);
    subclass();
}

void sfc_window::destroy()
{
    if (!is_bound() || destroyed_) return;
    VX_ASSERT(created_ || subclassed_, "sfc_window: destroying a window the toolkit does not hold");
    DestroyWindow(get());
}

void sfc_window::subclass()
{
    VX_ASSERT(!subclassed_, "sfc_window: subclassed twice");
    subclassed_ = 1;
    SetWindowSubclass(bound(), subclass_proc, 0, reinterpret_cast<DWORD_PTR>(this));
    // Runs after the subclass is in place, so any message it causes already reaches on_message.
    on_attached();
}

void sfc_window::unsubclass()
{
    RemoveWindowSubclass(get(), subclass_proc, 0);
    subclassed_ = 0;
}

LRESULT CALLBACK sfc_window::subclass_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                           DWORD_PTR object)
{
    auto* self = reinterpret_cast<sfc_window*>(object);
    VX_ASSERT(self->get() == hwnd, "sfc_window: message for another window");
    sfc_message message = make_sfc_message(hwnd, msg, wparam, lparam);
    LRESULT result = self->dispatch(message);
    // comctl32 wants the subclass removed before the window is gone, or its per-window subclass
    // record outlives the window; WM_NCDESTROY is the window's last message.
    if (msg == WM_NCDESTROY) self->unsubclass();
    return result;
}

LRESULT sfc_window::dispatch(sfc_message& message)
{
    VX_ASSERT(message.hwnd == get(), "sfc_window: message for another window");
    current_ = message;
    message.result = 0;
    if (on_message(message)) return message.result;
    message.result = subclassed_ ? DefSubclassProc(message.hwnd, message.msg, message.wparam, message.lparam)
                                 : DefWindowProcW(message.hwnd, message.msg, message.wparam, message.lparam);
    return message.result;
}

void sfc_window::on_parent_notify(sfc_message& message)
{
    // For WM_CREATE the high word holds the child's identifier; only children created with
    // identifier 0 get renumbered.
    if (LOWORD(message.wparam) != WM_CREATE || HIWORD(message.wparam) != 0) return;
    HWND child = reinterpret_cast<HWND>(message.lparam);
    SetWindowLongPtrW(child, GWLP_ID, reinterpret_cast<LONG_PTR>(child));
}

bool sfc_window::on_message(sfc_message& message)
{
    switch (message.msg) {
    case WM_DESTROY:
        destroyed_ = 1;
        return false;
    case WM_PARENTNOTIFY:
        on_parent_notify(message);
        // Reported unhandled, so the control's own processing of WM_PARENTNOTIFY still runs after
        // the renumbering.
        return false;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        return !reflection_off_ && reflect_to_child(get(), message);
    default:
        return false;
    }
}
