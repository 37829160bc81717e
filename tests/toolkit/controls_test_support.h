#pragma once
// The host dialog and keyboard input for the custom control tests under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "controls_test_dialogs.h"
#include "toolkit/sfc_dialog.h"
#include "window_test_support.h"

class controls_host : public sfc_dialog {};

// Hands every message waiting for this thread to its window.
inline void pump_pending()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Puts the dialog in front with the focus on `field`, as a click into it would.
inline void focus_field(HWND dialog, HWND field)
{
    SetForegroundWindow(dialog);
    SetActiveWindow(dialog);
    SetFocus(field);
    pump_pending();
}

// Types the keys from a second thread as the keyboard does: each key goes down in order and comes
// up in reverse order. The input is in this thread's queue when the call returns.
inline void type_chord(const std::vector<WORD>& keys)
{
    drive_from_other_thread([&keys] {
        std::vector<INPUT> inputs;
        for (WORD key : keys) {
            INPUT down{};
            down.type = INPUT_KEYBOARD;
            down.ki.wVk = key;
            inputs.push_back(down);
        }
        for (size_t i = keys.size(); i-- > 0;) {
            INPUT up{};
            up.type = INPUT_KEYBOARD;
            up.ki.wVk = keys[i];
            up.ki.dwFlags = KEYEVENTF_KEYUP;
            inputs.push_back(up);
        }
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    });
    pump_pending();
}
