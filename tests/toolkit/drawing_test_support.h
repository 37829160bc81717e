#pragma once
// Reading drawn pixels back, and surfaces to draw on, for the drawing tests under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "support/error_collector.h"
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

// The B, G, R, A bytes of a 32-bit DIB section's pixel at image line y (bottom-up rows).
inline uint32_t section_pixel(HBITMAP bitmap, int x, int y)
{
    GdiFlush();
    DIBSECTION section{};
    if (GetObjectW(bitmap, sizeof section, &section) != sizeof section || !section.dsBm.bmBits)
        return 0xDEADBEEF;
    const int row = section.dsBmih.biHeight > 0 ? section.dsBm.bmHeight - y - 1 : y;
    const auto* bytes = static_cast<const uint8_t*>(section.dsBm.bmBits);
    uint32_t value = 0;
    memcpy(&value, bytes + size_t(row) * size_t(section.dsBm.bmWidthBytes) + size_t(x) * 4, 4);
    return value;
}

// Writes a 32-bit section as a BMP file under the build tree, for a look at what was drawn.
inline void save_bitmap(HBITMAP bitmap, const std::string& name)
{
    const char* tree = std::getenv("VX_BINARY_DIR");
    DIBSECTION section{};
    if (!tree || GetObjectW(bitmap, sizeof section, &section) != sizeof section || !section.dsBm.bmBits)
        return;
    GdiFlush();
    const DWORD image_bytes = DWORD(section.dsBm.bmWidthBytes) * DWORD(section.dsBm.bmHeight);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = section.dsBm.bmWidth;
    header.biHeight = section.dsBmih.biHeight;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + image_bytes;
    const std::string path = std::string(tree) + "/" + name;
    HANDLE out = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(out, &file, sizeof file, &written, nullptr);
    WriteFile(out, &header, sizeof header, &written, nullptr);
    WriteFile(out, section.dsBm.bmBits, image_bytes, &written, nullptr);
    CloseHandle(out);
}
