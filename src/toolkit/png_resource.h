#pragma once
// The logo the welcome page shows, decoded from the program's own resources.
#include "log/api_error.h"
#include "toolkit/png_decoder.h"

// The image of resource type RT_LOGO_PNG, id IDR_LOGO (res/resource.h) of this executable; null
// when the resource is missing, empty, cannot be loaded or locked, or does not decode.
[[nodiscard]] png_image_ptr load_png_resource(api_error_cb* cb = nullptr);
