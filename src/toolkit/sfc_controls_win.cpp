/*
 * Checks a button's style type against the expected one and reads or sets its check state by
 * message.
 */
#include "toolkit/sfc_controls.h"

bool sfc_hbutton::accepts_kind(HWND hwnd) const
{
    return (GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK) == expected_type_;
}

bool sfc_hbutton::checked() const { return send(BM_GETCHECK) != 0; }

void sfc_hbutton::set_check(bool on) const { send(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED); }
