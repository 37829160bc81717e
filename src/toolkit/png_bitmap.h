#pragma once
// A decoded PNG image as a GDI bitmap.
#include <windows.h>

#include "log/api_error.h"
#include "toolkit/png_decoder.h"

// A 32-bit bottom-up DIB section of the image, owned by the caller (DeleteObject), each pixel
// B, G, R, A with the image's alpha (255 without one), not premultiplied; null for an image of
// other than 3 or 4 channels or when the section cannot be made.
[[nodiscard]] HBITMAP png_to_bitmap(const png_image& image, api_error_cb* cb = nullptr);
