#pragma once
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

// Runs `drive` on a thread of its own, as a user's input arrives from outside the dialog's thread,
// while this thread keeps pumping its messages (a modeless dialog needs that to answer messages
// sent from the other thread). Returns once `drive` has finished.
inline void drive_from_other_thread(const std::function<void()>& drive)
{
    struct start {
        static DWORD WINAPI run(void* arg)
        {
            (*static_cast<const std::function<void()>*>(arg))();
            return 0;
        }
    };
    HANDLE thread = CreateThread(nullptr, 0, start::run, const_cast<std::function<void()>*>(&drive), 0, nullptr);
    if (thread == nullptr) return;
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    CloseHandle(thread);
}

// The parts of an extended dialog template that the font patch touches, read independently of the
// toolkit's own reader.
struct template_layout {
    uint32_t style = 0;
    uint16_t item_count = 0;
    size_t font_offset = 0;
    size_t items_offset = 0;  // where the first item starts
    uint16_t points = 0;
    uint16_t weight = 0;
    uint8_t charset = 0;
    std::wstring face;
};

inline uint16_t template_word(const void* tpl, size_t offset)
{
    uint16_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(tpl) + offset, 2);
    return value;
}

inline template_layout read_template_layout(const void* tpl)
{
    template_layout layout;
    std::memcpy(&layout.style, static_cast<const uint8_t*>(tpl) + 12, 4);
    layout.item_count = template_word(tpl, 16);
    size_t offset = 26;
    for (int text = 0; text < 3; ++text) {
        while (template_word(tpl, offset) != 0) offset += 2;
        offset += 2;
    }
    layout.font_offset = offset;
    if (layout.style & DS_SETFONT) {
        layout.points = template_word(tpl, offset);
        layout.weight = template_word(tpl, offset + 2);
        layout.charset = static_cast<const uint8_t*>(tpl)[offset + 5];
        offset += 6;
        for (uint16_t unit; (unit = template_word(tpl, offset)) != 0; offset += 2) layout.face += static_cast<wchar_t>(unit);
        offset += 2;
    }
    layout.items_offset = (offset + 3) & ~static_cast<size_t>(3);
    return layout;
}
