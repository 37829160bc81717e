#pragma once
// Shows the program's message box on the test's thread while a "person" on a second thread finds
// it on the screen and answers it with the mouse and the keyboard.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/person_input.h"
#include "toolkit/message_box_template.h"
#include "ui/message_box.h"

struct box_result {
    int answer = 0;
    unsigned option = 0;
    bool found = false;       // the box appeared
    bool ready = false;       // it came to the front with the keyboard focus in it
    bool left_open = false;   // the person's actions did not end it; the session had to
};

inline HWND control(HWND box, int id) { return GetDlgItem(box, id); }

// The window that keys typed now reach in the thread of `window`: null when it has none.
inline HWND keyboard_focus_of(HWND window)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

// Waits, ten seconds at most, until what a person types reaches the box: it is shown and in front,
// and the keyboard focus is on `focus` (anywhere in the box when null). The system hands a key to
// the focus of the window in front at the moment the key is pressed, and drops it when nothing has
// the focus; a box that is visible may still be on its way to the front.
inline bool wait_until_box_takes_keys(HWND box, HWND focus = nullptr)
{
    for (int tries = 0; tries < 200 && IsWindow(box); ++tries) {
        const HWND has_focus = keyboard_focus_of(box);
        if (IsWindowVisible(box) && GetForegroundWindow() == box &&
            (focus != nullptr ? has_focus == focus : has_focus == box || IsChild(box, has_focus)))
            return true;
        Sleep(50);
    }
    return false;
}

// Presses the keys once the box is ready for them with the focus on control `focus_id` (0: on any
// of its controls); false, with nothing pressed, when it never is.
inline bool press_keys_in(HWND box, int focus_id, const std::vector<WORD>& keys)
{
    if (!wait_until_box_takes_keys(box, focus_id != 0 ? control(box, focus_id) : nullptr)) return false;
    press_keys(keys);
    return true;
}

namespace box_detail {

struct finder {
    HWND found = nullptr;
    static BOOL CALLBACK visit(HWND window, LPARAM param)
    {
        wchar_t cls[32] = {};
        GetClassNameW(window, cls, 32);
        if (IsWindowVisible(window) && std::wstring(cls) == L"#32770") {
            reinterpret_cast<finder*>(param)->found = window;
            return FALSE;
        }
        return TRUE;
    }
};

inline HWND wait_for_box(DWORD thread)
{
    for (int tries = 0; tries < 100; ++tries) {
        finder f;
        EnumThreadWindows(thread, finder::visit, reinterpret_cast<LPARAM>(&f));
        if (f.found) return f.found;
        Sleep(100);
    }
    return nullptr;
}

struct person_thread {
    DWORD box_thread;
    std::function<void(HWND)> act;
    box_result* result;

    static DWORD WINAPI run(void* arg)
    {
        auto* self = static_cast<person_thread*>(arg);
        HWND box = wait_for_box(self->box_thread);
        if (box == nullptr) return 0;
        self->result->found = true;
        bring_forward(box);
        // Input to a box that is not yet in front would go to another window, or nowhere.
        self->result->ready = wait_until_box_takes_keys(box);
        if (self->result->ready) self->act(box);
        // Without a window manager Wine waits up to two seconds for a hidden window to be withdrawn.
        for (int tries = 0; tries < 50 && IsWindow(box); ++tries) Sleep(100);
        if (IsWindow(box)) {
            // Only so that a failing test does not hang: the box is ended the quickest way.
            self->result->left_open = true;
            for (int id : {mbc_right, mbc_middle, mbc_left})
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        }
        return 0;
    }
};

}  // namespace box_detail

// Shows `text` with `flags` (and `option` in, and the box's own time limit) and lets `act` answer it.
inline box_result show_box(const std::wstring& text, unsigned flags, unsigned option,
                           const std::function<void(HWND box)>& act, unsigned timeout_ms = 0)
{
    box_result result;
    box_detail::person_thread person{GetCurrentThreadId(), act, &result};
    HANDLE thread = CreateThread(nullptr, 0, box_detail::person_thread::run, &person, 0, nullptr);
    result.option = option;
    result.answer = message_box(text, flags, &result.option, timeout_ms);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    // A box that ended by itself (its time limit) needed nobody.
    if (result.found && !result.ready && result.left_open) ADD_FAILURE() << "the box never came to the front with the focus in it";
    return result;
}

inline std::wstring text_of(HWND window)
{
    wchar_t buffer[1024] = {};
    GetWindowTextW(window, buffer, 1024);
    return buffer;
}

// A control's rectangle in the box's client coordinates.
inline RECT place_of(HWND box, HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Dialog units of the box in pixels.
inline RECT dialog_units(HWND box, RECT units)
{
    MapDialogRect(box, &units);
    return units;
}
