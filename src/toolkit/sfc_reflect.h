#pragma once
#include "toolkit/sfc_message.h"

// Sends a notification that `self` received about one of its children back to that child, so that
// a control object can paint or answer for itself. True when the child's answer is the result.
// The target must be a child of `self`: WM_NOTIFY carries a pointer that only means something
// inside this process, so a hwndFrom naming any other window is not followed.
bool reflect_to_child(HWND self, sfc_message& message);

// Whether a WM_NOTIFY code lies in one of the common-control ranges that are reflected.
bool is_reflected_notify_code(int code);
