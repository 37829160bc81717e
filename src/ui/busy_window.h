#pragma once
#include "toolkit/gdi_handles.h"
#include "toolkit/sfc_dialog.h"

// The start shared by the small caption-less windows that say the setup is busy: the program's
// icon at both sizes, a square icon as high as the text beside it, and the window's title.
void start_busy_window(sfc_dialog& window, sfc_icon& big_icon, sfc_icon& small_icon);
