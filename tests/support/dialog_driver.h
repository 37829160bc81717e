#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "support/wait_until.h"

// What a person saw and did while a program ran: the texts of each message box it showed, in
// order, and the button pressed on it.
struct seen_dialog {
    std::wstring title;
    std::wstring text;    // the message: every static text of the box, joined by newlines
    std::wstring button;  // the caption of the button that was pressed
    bool own_box = false; // the program's own message box (its text and band controls), not the system's
    bool band_shown = false;  // its grey band under the text is shown (Vista and later)
};

struct driven_run {
    bool started = false;
    bool finished = false;
    DWORD exit_code = 0;
    std::vector<seen_dialog> dialogs;
    std::vector<std::wstring> busy_windows;  // titles of the windows without buttons that showed
};

// Runs "<program> <arguments>", and whenever a message box of that process appears, reads its
// texts and clicks the button captioned press (the first one shown when none matches) with the
// mouse, as a person would. The wizard is answered only once it shows an enabled button captioned
// press (such as "Exit" at its end); windows without buttons are left alone.
// A program still running at the limit is ended; no run can hang the test.
driven_run run_and_answer(const std::wstring& program, const std::wstring& arguments, const std::wstring& press = L"OK",
                          DWORD limit_ms = generous_cap_ms);
