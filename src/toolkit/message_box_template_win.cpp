#include "toolkit/message_box_template.h"

#include <cstdint>

namespace {

// A 32-bit field of the template as its two 16-bit words, low word first.
#define TEMPLATE_DWORD(value) static_cast<uint16_t>((value) & 0xFFFFu), static_cast<uint16_t>(((value) >> 16) & 0xFFFFu)

// One control: help id, extended style, style, x, y, cx, cy, id, class by atom, no title, no data.
#define TEMPLATE_ITEM(style, x, y, cx, cy, id, class_atom) \
    TEMPLATE_DWORD(0u), TEMPLATE_DWORD(0u), TEMPLATE_DWORD(static_cast<uint32_t>(WS_CHILD | WS_VISIBLE | (style))), \
    x, y, cx, cy, TEMPLATE_DWORD(static_cast<uint32_t>(id)), 0xFFFF, class_atom, 0, 0

constexpr uint16_t button_atom = 0x0080;
constexpr uint16_t static_atom = 0x0082;

constexpr uint32_t box_style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_MODALFRAME | DS_SETFONT;

// Every part is a whole number of 4-byte units, so each item starts aligned as the dialog manager
// wants. The text never takes '&' as a mnemonic: a message may show a path or a name holding one.
// The band clips its siblings, so that it never paints over the buttons on it.
alignas(4) const uint16_t template_words[] = {
    1, 0xFFFF,  // extended template
    TEMPLATE_DWORD(0u), TEMPLATE_DWORD(0u), TEMPLATE_DWORD(box_style),
    7, 0, 0, 226, 66,
    0, 0, 0,                    // no menu, the dialog class, the title is set when shown
    9, FW_NORMAL, 0x0100,       // 9 point, weight, not italic, DEFAULT_CHARSET
    'S', 'e', 'g', 'o', 'e', ' ', 'U', 'I', 0,
    TEMPLATE_ITEM(SS_ICON, 12, 9, 20, 20, mbc_icon, static_atom),
    TEMPLATE_ITEM(SS_LEFT | SS_NOPREFIX, 44, 11, 168, 16, mbc_text, static_atom),
    TEMPLATE_ITEM(WS_CLIPSIBLINGS, 0, 36, 227, 30, mbc_band, static_atom),
    TEMPLATE_ITEM(BS_PUSHBUTTON | WS_TABSTOP, 54, 45, 50, 14, mbc_left, button_atom),
    TEMPLATE_ITEM(BS_PUSHBUTTON | WS_TABSTOP, 110, 45, 50, 14, mbc_middle, button_atom),
    TEMPLATE_ITEM(BS_PUSHBUTTON | WS_TABSTOP, 166, 45, 50, 14, mbc_right, button_atom),
    TEMPLATE_ITEM(BS_AUTOCHECKBOX | BS_VCENTER | WS_TABSTOP, 10, 45, 84, 14, mbc_remember, button_atom),
};

static_assert(sizeof(template_words) == 280, "the message-box template is 280 bytes");

}  // namespace

const DLGTEMPLATE* message_box_template(size_t& size)
{
    size = sizeof(template_words);
    return reinterpret_cast<const DLGTEMPLATE*>(template_words);
}
