#pragma once
// Pictures of windows as they are on the screen, for tests that read pixels back and for a look
// at what a person would see.
#include <windows.h>

#include <cstdint>
#include <string>

#include "toolkit/memory_dc.h"

// The client area of `window` as it is on the screen, opaque, in a 32-bit surface. (Without a
// window manager Wine draws no caption, so there is no frame worth keeping.) Replaces what the
// picture held.
bool capture_client(HWND window, sfc_memory_dc& picture);

// The B, G, R, A bytes of a 32-bit DIB section's pixel at (x, y), y counted from the top;
// 0xDEADBEEF when the bitmap is no section.
uint32_t section_pixel(HBITMAP bitmap, int x, int y);

// Writes a 32-bit DIB section as the BMP file file_name under the build tree (VX_BINARY_DIR);
// false when it could not be written.
bool save_section(HBITMAP bitmap, const std::string& file_name);

// The pixel at (x, y) of the picture.
COLORREF picture_pixel(const sfc_memory_dc& picture, POINT at);

// Saves the picture as "<name>_<dpi>dpi.bmp" under the build tree (VX_BINARY_DIR), named for the
// screen's resolution; false when it could not be written.
bool save_picture(const sfc_memory_dc& picture, const std::string& name);
