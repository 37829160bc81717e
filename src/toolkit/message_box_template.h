#pragma once
#include <windows.h>

#include <cstddef>

// The controls of the built-in message-box template.
enum message_box_control : int {
    mbc_remember = 1169,  // "don't ask again" check box
    mbc_icon = 1170,
    mbc_text = 1171,
    mbc_band = 1172,  // the grey band behind the buttons
    mbc_middle = 1173,
    mbc_right = 1174,
    mbc_left = 1175,
};

// The message box's extended dialog template, held in the program rather than in its resources so
// that the box can be shown whatever state the resources are in. Its font ("Segoe UI" 9 point) is
// a placeholder: the box always shows the system's message font.
const DLGTEMPLATE* message_box_template(size_t& size);
