#pragma once
// Text measurement and the screen's resolution.
#include <windows.h>

#include "toolkit/gdi_handles.h"

// Selects the window's font (WM_GETFONT) into the context; the previous font is answered so that
// the caller can put it back (sfc_select_object does both when the font is known beforehand).
HGDIOBJ select_font_of(sfc_hdc dc, HWND window);

// The extent of one line of text in the context's font: width and line height. A length of -1
// measures up to the terminator. An empty text is 0 wide and one line high.
SIZE measure_text(sfc_hdc dc, const wchar_t* text, int length = -1);

// The same in the given font, on the process's shared measuring context: any thread may call it,
// one at a time.
SIZE measure_text_in_font(HFONT font, const wchar_t* text, int length = -1);

// The screen's horizontal resolution in dots per inch; 96 when it cannot be read.
int screen_dpi();
