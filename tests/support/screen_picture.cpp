/*
 * Copies a window's client area off the screen into a 32-bit DIB section, reads single pixels back
 * out of such a section, and writes sections as BMP files under the folder named in VX_BINARY_DIR.
 * Each reader goes through read_section, which flushes GDI and checks that the bitmap has directly
 * addressable bits, so pixels are read only after pending drawing has landed.
 */
#include "support/screen_picture.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "toolkit/text_measure.h"

namespace {

bool read_section(HBITMAP bitmap, DIBSECTION& section)
{
    GdiFlush();
    return GetObjectW(bitmap, sizeof section, &section) == sizeof section && section.dsBm.bmBits != nullptr;
}

}  // namespace

bool capture_client(HWND window, sfc_memory_dc& picture)
{
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    picture.free();  // a new picture replaces an earlier one
    // The surface is exactly the client size, and the client's top-left, mapped to screen
    // coordinates in origin, is where the blit starts.
    if (!picture.create(client.right, client.bottom, nullptr, true)) return false;
    HDC screen = GetDC(nullptr);
    BOOL copied = BitBlt(picture.get(), 0, 0, client.right, client.bottom, screen, origin.x, origin.y, SRCCOPY);
    ReleaseDC(nullptr, screen);
    DIBSECTION section{};
    if (!copied || !read_section(picture.bitmap(), section)) return false;
    // A blit leaves the fourth byte as it was; a picture viewer would take it for transparency.
    auto* bytes = static_cast<uint8_t*>(section.dsBm.bmBits);
    // Sets byte 3 of every 4-byte pixel over all rows, using bmWidthBytes for the row length: with
    // width 10 and height 2, bmWidthBytes is 40 and bytes 3, 7, ..., 79 become 0xFF.
    for (size_t i = 3; i < size_t(section.dsBm.bmWidthBytes) * size_t(section.dsBm.bmHeight); i += 4) bytes[i] = 0xFF;
    return true;
}

uint32_t section_pixel(HBITMAP bitmap, int x, int y)
{
    DIBSECTION section{};
    if (!read_section(bitmap, section)) return 0xDEADBEEF;
    // A positive biHeight means the rows are stored bottom-up, so in a section 100 rows high, y 0
    // is stored row 99.
    const int row = section.dsBmih.biHeight > 0 ? section.dsBm.bmHeight - y - 1 : y;
    uint32_t bgra = 0;
    std::memcpy(&bgra,
                static_cast<const uint8_t*>(section.dsBm.bmBits) + size_t(row) * size_t(section.dsBm.bmWidthBytes) +
                    size_t(x) * 4,
                4);
    return bgra;
}

COLORREF picture_pixel(const sfc_memory_dc& picture, POINT at)
{
    const uint32_t bgra = section_pixel(picture.bitmap(), at.x, at.y);
    if (bgra == 0xDEADBEEF) return CLR_INVALID;
    // The bytes B, G, R, A read little-endian put red in bits 16-23: bytes 28 1E C8 FF give
    // 0xFFC81E28, and that gives RGB(0xC8, 0x1E, 0x28).
    return RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF);
}

bool save_section(HBITMAP bitmap, const std::string& file_name)
{
    const char* tree = std::getenv("VX_BINARY_DIR");
    DIBSECTION section{};
    if (tree == nullptr || !read_section(bitmap, section)) return false;
    const DWORD image_bytes = DWORD(section.dsBm.bmWidthBytes) * DWORD(section.dsBm.bmHeight);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = section.dsBm.bmWidth;
    // The section's own biHeight sign is kept so that the file's row order matches the bits
    // written after the header.
    header.biHeight = section.dsBmih.biHeight;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // The pixels start right after the two headers, since 32-bit BI_RGB needs no colour table.
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + image_bytes;
    const std::string path = std::string(tree) + "/" + file_name;
    HANDLE out = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(out, &file, sizeof file, &written, nullptr) && WriteFile(out, &header, sizeof header, &written, nullptr) &&
              WriteFile(out, section.dsBm.bmBits, image_bytes, &written, nullptr);
    CloseHandle(out);
    return ok;
}

bool save_picture(const sfc_memory_dc& picture, const std::string& name)
{
    // At 96 dpi, the name "dialog" gives "dialog_96dpi.bmp".
    return save_section(picture.bitmap(), name + "_" + std::to_string(screen_dpi()) + "dpi.bmp");
}
