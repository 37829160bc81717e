#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Input as a person gives it: through the system's input queue, to whatever window is in front and
// under the pointer, never as messages posted to a window's procedure.

// Waits until `window` can take input: shown, enabled, and its thread answering messages (so it has
// finished making the window and is in its message loop). False when it did not within the cap.
bool wait_until_ready(HWND window);
// Brings `window` to the front so that the keys that follow reach it; false when it did not come
// to the front within the cap.
bool bring_forward(HWND window);
// Moves the pointer to the middle of `window` and clicks its left button.
void click(HWND window);
// Presses the keys in order and lets them go in reverse order (a chord such as Ctrl+C).
void press_keys(const std::vector<WORD>& keys);
// Gives the receiving thread time to take the input from its queue and act on it.
void let_input_arrive();
// Types the text character by character, as a keyboard that sends characters would.
void type_text(const std::wstring& text);
