#pragma once
// Ctrl+A in edit boxes: the system's single-line edit control ignores it.
#include "toolkit/sfc_message.h"

// On WM_KEYDOWN of the A key with Ctrl held, in a window of class "Edit" exactly, selects all of
// its text. Other controls (a rich edit has its own Ctrl+A) are left alone. The message always
// continues to its normal processing: the caller never treats it as handled.
void select_all_key(const sfc_message& message);
