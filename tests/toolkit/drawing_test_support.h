#pragma once
// Reading drawn pixels back, and surfaces to draw on, for the drawing tests under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "support/error_collector.h"
#include "support/screen_picture.h"  // section_pixel, save_section
#include "toolkit/memory_dc.h"

inline std::string first_error(const collect_errors& cb)
{
    return cb.records.empty() ? std::string() : describe(cb.records[0]);
}

// A forced-DIB surface filled with one colour by GDI itself, independent of the code under test.
inline ::testing::AssertionResult painted_surface(sfc_memory_dc& surface, int width, int height, COLORREF colour)
{
    collect_errors cb;
    if (!surface.create(width, height, nullptr, true, &cb))
        return ::testing::AssertionFailure() << "no surface: " << first_error(cb);
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT all{0, 0, width, height};
    FillRect(surface.get(), &all, brush);
    DeleteObject(brush);
    return ::testing::AssertionSuccess();
}

// Each channel within tolerance.
inline ::testing::AssertionResult near_colour(COLORREF actual, COLORREF expected, int tolerance)
{
    const int d[] = {int(GetRValue(actual)) - int(GetRValue(expected)), int(GetGValue(actual)) - int(GetGValue(expected)),
                     int(GetBValue(actual)) - int(GetBValue(expected))};
    for (int v : d) {
        if (std::abs(v) > tolerance)
            return ::testing::AssertionFailure() << "RGB(" << int(GetRValue(actual)) << ", " << int(GetGValue(actual))
                                                 << ", " << int(GetBValue(actual)) << "), expected RGB("
                                                 << int(GetRValue(expected)) << ", " << int(GetGValue(expected)) << ", "
                                                 << int(GetBValue(expected)) << ") within " << tolerance;
    }
    return ::testing::AssertionSuccess();
}
