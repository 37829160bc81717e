#include "toolkit/xfc_vc_editbox.h"

#include <commctrl.h>

#include "toolkit/gdi_handles.h"
#include "toolkit/select_all_key.h"
#include "toolkit/text_measure.h"

namespace {

// The tallest ascenders and descenders a line of the font can have, with the diaeresis and macron
// above the cap height.
const wchar_t tallest_line[] = L"j|^_qp\u00A8\u00AF";

// GetDCEx with DCX_INTERSECTRGN takes ownership of the region and deletes it when the context is
// released, but WM_NCPAINT's region belongs to the system: the context gets a copy. The value 1
// (the whole frame) and a failed copy draw unclipped.
HRGN copy_of(HRGN region)
{
    if (region == nullptr || region == reinterpret_cast<HRGN>(1))
        return nullptr;
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    if (copy && CombineRgn(copy, region, nullptr, RGN_COPY) == ERROR) {
        DeleteObject(copy);
        return nullptr;
    }
    return copy;
}

}  // namespace

void xfc_vc_editbox::on_attached()
{
    edit_.bind_item(get_parent(), GetDlgCtrlID(get()));
    // The non-client area was calculated before the subclass existed: have it calculated again.
    set_position(SWP_FRAMECHANGED | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

int xfc_vc_editbox::line_height() const
{
    HFONT font = reinterpret_cast<HFONT>(send(WM_GETFONT));
    return measure_text_in_font(font, tallest_line).cy;
}

bool xfc_vc_editbox::on_message(sfc_message& message)
{
    select_all_key(message);
    switch (message.msg) {
    case WM_NCCALCSIZE:
        on_nccalcsize(message);
        return true;
    case WM_NCPAINT:
        on_ncpaint(message);
        return true;
    case WM_GETDLGCODE:
        if (on_getdlgcode(message)) return true;
        return sfc_window::on_message(message);
    default:
        return sfc_window::on_message(message);
    }
}

// The dialog asks what the box wants before it turns Enter into its default button's click.
bool xfc_vc_editbox::on_getdlgcode(sfc_message& message)
{
    if (message.wparam != VK_RETURN || enter_message_ == 0 || enter_target_ == nullptr) return false;
    PostMessageW(enter_target_, enter_message_, 0, 0);
    message.result = 0;
    return true;
}

void xfc_vc_editbox::on_nccalcsize(sfc_message& message)
{
    // With wparam FALSE, lparam is one RECT; with TRUE, it is NCCALCSIZE_PARAMS, whose first
    // rectangle comes first: in both cases the proposed window rectangle, then the client area.
    auto* rect = reinterpret_cast<RECT*>(message.lparam);
    const RECT window = *rect;
    message.result = DefSubclassProc(message.hwnd, message.msg, message.wparam, message.lparam);
    const int excess = (rect->bottom - rect->top) - line_height();
    left_border_ = rect->left - window.left;
    if (excess <= 0) {
        top_strip_ = RECT{};
        bottom_strip_ = RECT{};
        return;
    }
    const int above = excess / 2;
    const int below = excess - above;
    top_strip_ = RECT{rect->left - window.left, rect->top - window.top, rect->right - window.left,
                      rect->top + above - window.top};
    bottom_strip_ = RECT{rect->left - window.left, rect->bottom - below - window.top, rect->right - window.left,
                         rect->bottom - window.top};
    rect->top += above;
    rect->bottom -= below;
    // An excess of 1 leaves the top strip 0 high: it is kept empty, as is a line without strips.
    if (IsRectEmpty(&top_strip_))
        top_strip_ = RECT{};
}

void xfc_vc_editbox::on_ncpaint(sfc_message& message)
{
    message.result = DefSubclassProc(message.hwnd, message.msg, message.wparam, message.lparam);
    if (IsRectEmpty(&top_strip_) && IsRectEmpty(&bottom_strip_))
        return;
    sfc_window_dc dc;
    if (!dc.acquire(get(), copy_of(reinterpret_cast<HRGN>(message.wparam))))
        return;
    const bool field_face = !IsWindowEnabled(get()) || (get_style() & ES_READONLY) != 0;
    const COLORREF colour = GetSysColor(field_face ? COLOR_BTNFACE : COLOR_WINDOW);
    HBRUSH brush = CreateSolidBrush(colour);
    if (!IsRectEmpty(&top_strip_))
        FillRect(dc.get(), &top_strip_, brush);
    if (!IsRectEmpty(&bottom_strip_))
        FillRect(dc.get(), &bottom_strip_, brush);
    DeleteObject(brush);
    message.result = 0;
}
