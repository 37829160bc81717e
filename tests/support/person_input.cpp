/*
 * Sends input to windows through SendInput, the way a person would. Mouse and key events are built
 * as INPUT records and sent together, and each sending call then pauses through let_input_arrive.
 * wait_until_ready and bring_forward should come first, so that the input reaches a window that is
 * in front and reading its queue.
 */
#include "support/person_input.h"

#include "support/wait_until.h"

namespace {

INPUT mouse_input(POINT at, DWORD flags)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute coordinates run from 0 to 65535 across the primary screen.
    input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    return input;
}

INPUT key_input(WORD key, DWORD flags)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = flags;
    return input;
}

}  // namespace

bool wait_until_ready(HWND window)
{
    return wait_until([window] {
        DWORD_PTR answer = 0;
        // WM_NULL with SMTO_ABORTIFHUNG returns nonzero only once the window's thread has handled
        // the message, and gives up after one second for each try.
        return IsWindow(window) && IsWindowVisible(window) && IsWindowEnabled(window) &&
               SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) != 0;
    });
}

bool bring_forward(HWND window)
{
    // The foreground window is always a top-level one, so a child control is compared through its
    // root ancestor.
    HWND top = GetAncestor(window, GA_ROOT);
    const bool in_front = wait_until([window, top] {
        if (!IsWindow(window))
            return false;
        if (GetForegroundWindow() != top)
            SetForegroundWindow(top);
        return GetForegroundWindow() == top;
    }, 5000);
    let_input_arrive();
    return in_front;
}

void click(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    POINT middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    INPUT inputs[3] = {mouse_input(middle, MOUSEEVENTF_MOVE), mouse_input(middle, MOUSEEVENTF_LEFTDOWN),
                       mouse_input(middle, MOUSEEVENTF_LEFTUP)};
    SendInput(3, inputs, sizeof(INPUT));
    let_input_arrive();
}

void press_keys(const std::vector<WORD>& keys)
{
    std::vector<INPUT> inputs;
    for (WORD key : keys) inputs.push_back(key_input(key, 0));
    // For example, {VK_CONTROL, 'C'} gives Ctrl down, C down, C up, Ctrl up.
    for (size_t i = keys.size(); i-- > 0;) inputs.push_back(key_input(keys[i], KEYEVENTF_KEYUP));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    let_input_arrive();
}

void let_input_arrive() { Sleep(250); }

void type_text(const std::wstring& text)
{
    std::vector<INPUT> inputs;
    for (wchar_t unit : text) {
        INPUT down{};
        down.type = INPUT_KEYBOARD;
        // The UTF-16 unit goes in the scan code with no virtual key; a character outside the BMP
        // is sent as its two surrogate units.
        down.ki.wScan = unit;
        down.ki.dwFlags = KEYEVENTF_UNICODE;
        INPUT up = down;
        up.ki.dwFlags |= KEYEVENTF_KEYUP;
        inputs.push_back(down);
        inputs.push_back(up);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    let_input_arrive();
}
