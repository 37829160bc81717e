#pragma once
#include <windows.h>

#include <string>

// The program's own message-box flags (not the system's MB_ values): bits 0-3 the button set,
// bits 4-7 the icon.
enum message_flags : unsigned {
    mb_ok = 1,
    mb_ok_cancel = 2,
    mb_yes_no = 3,
    mb_yes_no_cancel = 4,
    mb_icon_information = 0x10,
    mb_icon_question = 0x20,
    mb_icon_warning = 0x30,
    mb_icon_error = 0x40,
};

// Shows a question or an error and answers the system's button id (IDOK, IDCANCEL, IDYES, IDNO).
int message_box(HWND owner, const std::wstring& title, const std::wstring& text, unsigned flags);
