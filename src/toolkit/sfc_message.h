#pragma once
#include <windows.h>

#include <cstdint>

// One window message as the toolkit hands it to a handler. It lives on the stack of the window or
// dialog procedure: dispatch allocates nothing.
struct sfc_message {
    HWND hwnd = nullptr;
    uint32_t msg = 0;
    WPARAM wparam = 0;
    LPARAM lparam = 0;
    uint32_t time = 0;  // GetTickCount at dispatch
    POINT pt{};         // GetCursorPos at dispatch, screen coordinates
    LRESULT result = 0;
};

// The record for a message arriving now.
sfc_message make_sfc_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
