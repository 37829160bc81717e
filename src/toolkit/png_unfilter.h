#pragma once
// Undoes the PNG row filters of a decoded image in place.
#include "toolkit/png_decoder.h"

// False for an unknown filter type, or Average or Paeth on the first row.
[[nodiscard]] bool png_unfilter(png_image& image);
