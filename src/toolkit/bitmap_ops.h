#pragma once
// New bitmaps: plain 32-bit DIB sections, parts cut out of others, and the logo.
#include <windows.h>

#include "log/api_error.h"
#include "toolkit/gdi_handles.h"

// A 32-bit bottom-up BI_RGB DIB section of the size. The bitmap must be empty (a programming
// error otherwise).
[[nodiscard]] bool create_dib(sfc_bitmap& bitmap, int width, int height, api_error_cb* cb = nullptr);

// The rectangle of the source as a new 32-bit bitmap of the rectangle's size. A 32-bit DIB is
// copied row by row with its alpha; any other bitmap is drawn into the new one and made opaque.
// A rectangle that is empty or reaches past the source's edge is refused: the result is empty
// and "$crop" reported. The source must not be selected into a context.
[[nodiscard]] sfc_bitmap crop(sfc_hbitmap source, const RECT& rect, api_error_cb* cb = nullptr);

// The logo of the program's resources (all its sizes stacked) as a 32-bit DIB section. The
// bitmap must be empty (a programming error otherwise); true when a bitmap resulted.
[[nodiscard]] bool load_logo_bitmap(sfc_bitmap& bitmap, api_error_cb* cb = nullptr);
