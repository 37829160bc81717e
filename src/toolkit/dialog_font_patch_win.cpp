/*
 * Rewrites the font block of an extended dialog template in place. After the fixed header come
 * three zero-terminated strings (menu, class and title), and the font block follows them when
 * DS_SETFONT is set. The length of that block decides where the 4-byte-aligned item list starts.
 * patch_template_font measures the old block (zero when the flag was clear), moves the items if
 * their aligned start changes, and then writes the point size, weight, italic flag, charset and
 * face. All 16-bit and 32-bit fields are read and written through memcpy, so unaligned offsets are
 * fine.
 */
#include "toolkit/dialog_template.h"

#include <cstring>

#include "log/fatal.h"

namespace {

constexpr size_t header_size = 26;  // DLGTEMPLATEEX up to and including cy
// style comes after dlgVer, signature, helpID and exStyle (2 + 2 + 4 + 4 bytes), and cDlgItems
// follows style.
constexpr size_t style_offset = 12;
constexpr size_t item_count_offset = 16;

uint16_t read_u16(const uint8_t* at)
{
    uint16_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void write_u16(uint8_t* at, uint16_t value) { std::memcpy(at, &value, sizeof value); }

// For example, 45 becomes 48 and 48 stays 48.
size_t align4(size_t offset) { return (offset + 3) & ~static_cast<size_t>(3); }

// Moves `offset` past the zero-terminated UTF-16 string there; false when it runs past `size`.
bool skip_string(const uint8_t* tpl, size_t size, size_t& offset)
{
    for (;;) {
        // Checking before each read stops a string with no terminator at size rather than past it.
        if (offset + 2 > size) return false;
        uint16_t unit = read_u16(tpl + offset);
        offset += 2;
        if (unit == 0) return true;
    }
}

}  // namespace

bool patch_template_font(uint8_t* tpl, size_t size, size_t capacity, const std::wstring& face, int points)
{
    // The face and its terminator must fit in LF_FACESIZE units, and points must fit the 16-bit
    // pointsize field.
    if (size < header_size || capacity < size || face.size() >= LF_FACESIZE || points <= 0 || points > 0xFFFF)
        return false;
    VX_ASSERT(read_u16(tpl + 2) == 0xFFFF, "dialog template: not an extended template");
    size_t font_offset = header_size;
    for (int i = 0; i < 3; ++i) {  // menu, class, title
        if (!skip_string(tpl, size, font_offset)) return false;
    }
    DWORD style;
    std::memcpy(&style, tpl + style_offset, sizeof style);
    size_t old_length = 0;
    if ((style & DS_SETFONT) == 0) {
        style |= DS_SETFONT;
        std::memcpy(tpl + style_offset, &style, sizeof style);
    } else {
        // An existing block has 6 fixed bytes (pointsize, weight, italic, charset) before its
        // face, and old_length runs through the face's terminator.
        size_t face_end = font_offset + 6;
        if (!skip_string(tpl, size, face_end)) return false;
        old_length = face_end - font_offset;
    }
    // The 6 fixed bytes, plus the face, plus its 2-byte terminator. For example, "Segoe UI" (8
    // units) gives 6 + 16 + 2 = 24.
    size_t new_length = 2 * face.size() + 8;
    size_t old_items = align4(font_offset + old_length);
    size_t new_items = align4(font_offset + new_length);
    // The items are moved only if there are any and their aligned start changes. Example: a block
    // at 46 growing from 20 to 24 bytes moves the items from 68 to 72.
    if (read_u16(tpl + item_count_offset) != 0 && old_items != new_items) {
        if (old_items > size) return false;
        size_t items_length = size - old_items;
        if (new_items + items_length > capacity) return false;
        // The ranges may overlap, hence memmove.
        std::memmove(tpl + new_items, tpl + old_items, items_length);
    }
    if (font_offset + new_length > capacity) return false;
    uint8_t* block = tpl + font_offset;
    write_u16(block, static_cast<uint16_t>(points));
    write_u16(block + 2, FW_NORMAL);
    block[4] = 0;                // italic
    block[5] = DEFAULT_CHARSET;  // 1
    std::memcpy(block + 6, face.c_str(), 2 * (face.size() + 1));
    return true;
}
