/*
 * Implements the window view. bind and bind_item set the single handle after checking that none is
 * set yet, and bind_item also checks a control's class and kind. Each operation here after binding
 * obtains the handle through bound(), which aborts when none is set, and wraps one or a few Win32
 * calls. No window is created or destroyed by binding or by the object's end.
 */
#include "toolkit/sfc_hwnd.h"

#include <cwchar>

#include "log/fatal.h"

void sfc_hwnd::bind(HWND hwnd)
{
    // Binding again would silently drop the first handle, so it aborts instead.
    VX_ASSERT(hwnd_ == nullptr, "sfc_hwnd: window bound twice");
    VX_ASSERT(hwnd != nullptr, "sfc_hwnd: binding to no window");
    hwnd_ = hwnd;
}

HWND sfc_hwnd::bound() const
{
    VX_ASSERT(hwnd_ != nullptr, "sfc_hwnd: operation on an unbound window");
    return hwnd_;
}

void sfc_hwnd::bind_item(HWND dialog, int id)
{
    VX_ASSERT(hwnd_ == nullptr, "sfc_hwnd: window bound twice");
    VX_ASSERT(dialog != nullptr && id != 0, "sfc_hwnd: no dialog or no control id");
    HWND control = GetDlgItem(dialog, id);
    VX_ASSERT(control != nullptr, "sfc_hwnd: the dialog has no such control");
    const wchar_t* expected = class_name();
    // A null class name skips only the class comparison; accepts_kind below still runs.
    if (expected != nullptr) {
        wchar_t actual[256];
        int length = GetClassNameW(control, actual, 256);
        // A length of 255 fills the buffer and may be a cut name, so it is refused rather than
        // compared.
        VX_ASSERT(length > 0 && length < 255, "sfc_hwnd: unreadable class name");
        VX_ASSERT(std::wcscmp(actual, expected) == 0, "sfc_hwnd: control of another class");
    }
    // Derived views narrow the match here; sfc_hbutton, for one, compares its style type.
    VX_ASSERT(accepts_kind(control), "sfc_hwnd: control of another kind");
    bind(control);
}

std::wstring sfc_hwnd::get_class_name() const
{
    wchar_t name[256];
    int length = GetClassNameW(bound(), name, 256);
    // 255 characters means the name may have been cut at the buffer's end.
    VX_ASSERT(length > 0 && length < 255, "sfc_hwnd: unreadable class name");
    return std::wstring(name, static_cast<size_t>(length));
}

std::wstring sfc_hwnd::get_text() const
{
    // The buffer gets one extra slot for the terminator that WM_GETTEXT writes.
    LRESULT length = SendMessageW(bound(), WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return std::wstring();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT copied = SendMessageW(hwnd_, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    // The string is trimmed to the copied count. For example, a length of 5 with 5 copied gives
    // "Hello" without its terminator. A failed copy, or a count above the measured length, gives
    // an empty string.
    text.resize(copied > 0 && copied <= length ? static_cast<size_t>(copied) : 0);
    return text;
}

void sfc_hwnd::set_text(const std::wstring& text) const
{
    SendMessageW(bound(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

HWND sfc_hwnd::get_parent() const { return GetParent(bound()); }
LONG sfc_hwnd::get_style() const { return GetWindowLongW(bound(), GWL_STYLE); }
LONG sfc_hwnd::get_ex_style() const { return GetWindowLongW(bound(), GWL_EXSTYLE); }
void sfc_hwnd::set_style(LONG style) const { SetWindowLongW(bound(), GWL_STYLE, style); }
void sfc_hwnd::set_ex_style(LONG style) const { SetWindowLongW(bound(), GWL_EXSTYLE, style); }

void sfc_hwnd::add_style(LONG bits) const
{
    LONG style = get_style();
    // Writes only when a bit is missing, so a style that already has the bits causes no
    // SetWindowLongW call.
    if ((style | bits) != style) set_style(style | bits);
}

void sfc_hwnd::add_ex_style(LONG bits) const
{
    LONG style = get_ex_style();
    if ((style | bits) != style) set_ex_style(style | bits);
}

bool sfc_hwnd::is_visible() const { return (get_style() & WS_VISIBLE) != 0; }

RECT sfc_hwnd::client_rect() const
{
    RECT rect{};
    GetClientRect(bound(), &rect);
    return rect;
}

RECT sfc_hwnd::window_rect(HWND reference) const
{
    RECT rect{};
    GetWindowRect(bound(), &rect);
    if (reference != nullptr) {
        // For example, screen corners (300,200) and (400,230), with the reference's client origin
        // at (250,150), become (50,50) and (150,80).
        POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
        ScreenToClient(reference, &corners[0]);
        ScreenToClient(reference, &corners[1]);
        rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }
    return rect;
}

void sfc_hwnd::set_position(UINT flags, const RECT* rect) const
{
    // Without a rect, position and size are all 0; flags such as SWP_NOMOVE and SWP_NOSIZE make
    // those values ignored.
    RECT r = rect != nullptr ? *rect : RECT{};
    SetWindowPos(bound(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
}

void sfc_hwnd::move(const RECT& rect) const
{
    MoveWindow(bound(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void sfc_hwnd::show(int command) const { ShowWindow(bound(), command); }
void sfc_hwnd::enable(bool on) const { EnableWindow(bound(), on ? TRUE : FALSE); }
void sfc_hwnd::focus() const { SetFocus(bound()); }

void sfc_hwnd::redraw(UINT flags) const
{
    // Invalidation and an immediate paint are always added to the caller's flags.
    RedrawWindow(bound(), nullptr, nullptr, flags | RDW_INVALIDATE | RDW_UPDATENOW);
}

HWND sfc_hwnd::item(int id) const { return GetDlgItem(bound(), id); }

LRESULT sfc_hwnd::send(UINT msg, WPARAM wparam, LPARAM lparam) const
{
    return SendMessageW(bound(), msg, wparam, lparam);
}

// SetForegroundWindow alone is refused since Windows 98/2000 unless the calling thread shares
// input with the foreground window's thread, so the input is attached for the duration.
void sfc_hwnd::bring_to_front() const
{
    HWND window = bound();
    DWORD own_thread = GetCurrentThreadId();
    DWORD foreground_thread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    // Attaching is skipped when there is no foreground window or it belongs to this thread; only a
    // successful attach is undone at the end.
    bool attached = foreground_thread != 0 && foreground_thread != own_thread &&
                    AttachThreadInput(own_thread, foreground_thread, TRUE) != FALSE;
    // Several ways of raising and activating are tried in a row; the focus then goes to the window
    // itself, not to one of its children.
    SwitchToThisWindow(window, FALSE);
    SetForegroundWindow(window);
    BringWindowToTop(window);
    SetFocus(window);
    if (attached) AttachThreadInput(own_thread, foreground_thread, FALSE);
}
