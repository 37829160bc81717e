#pragma once
// The program's own message-box flags. They are not the system's MB_ values: bits 0-3 pick the
// button set, bits 4-7 the icon, bits 8-11 the default button, bits 12-15 the remember box (and
// carry the remembered answer back), and the bits from 16 up the window's behaviour.
enum message_flags : unsigned {
    mb_ok = 1,                 // OK
    mb_ok_cancel = 2,          // OK, Cancel
    mb_yes_no = 3,             // Yes, No: there is no way out but an answer
    mb_yes_no_cancel = 4,      // Yes, No, Cancel; never a remember box
    mb_buttons_mask = 0x0F,
    mb_icon_information = 0x10,
    mb_icon_question = 0x20,
    mb_icon_warning = 0x30,
    mb_icon_error = 0x40,
    mb_icon_mask = 0xF0,
    mb_default_first = 0x100,  // of the set's answer buttons, in their order
    mb_default_second = 0x200,
    mb_default_third = 0x300,
    mb_default_mask = 0xF00,
    mb_remember_first = 0x1000,   // offer "don't ask again"; checked, only the first answer stays
    mb_remember_second = 0x2000,  // likewise for the second answer
    mb_remember_mask = 0xF000,
    mb_to_front = 0x10000,
    mb_taskbar_button = 0x20000,
    mb_centre_text = 0x40000,
    mb_copy_keys = 0x80000,  // Ctrl+C and Ctrl+Insert put the text on the clipboard
};

// The answers, as the system's box gives them.
enum message_answer : int {
    answer_none = -1,  // the box could not be shown
    answer_ok = 1,
    answer_cancel = 2,
    answer_yes = 6,
    answer_no = 7,
};
