#pragma once
// High-quality scaling through GDI+ (loaded from the system folder on first use).
#include <windows.h>

#include "log/api_error.h"

// Starts GDI+ once for the process; the outcome is kept and a failure is never retried.
[[nodiscard]] bool gdiplus_start(api_error_cb* cb = nullptr);

struct sfc_scale_args {
    HDC target = nullptr;
    int target_width = 0;  // the wanted size plus 4: the image overlaps each edge by 2.5 pixels
    int target_height = 0;
    HDC source = nullptr;  // a memory context whose bitmap is drawn
    int source_width = 0;
    int source_height = 0;
};

// Draws the source context's bitmap into the target with bicubic interpolation. The image is
// placed at -2.5, -2.5 and sampled from -0.5, -0.5, so that the edge pixels are not blended with
// the transparent outside of the image.
[[nodiscard]] bool scale(const sfc_scale_args& args, api_error_cb* cb = nullptr);
