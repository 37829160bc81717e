/*
 * Records each window's rectangle in its parent's client coordinates. All windows are then moved
 * together through the offsets 2, -2 and 0, with one parent repaint and a 50 ms sleep after each
 * step, so the calling thread is blocked for at least 150 ms.
 */
#include "toolkit/shake.h"

#include "log/fatal.h"

namespace {

struct shaken {
    HWND window;
    RECT start;  // in the parent's client coordinates
};

RECT rect_in_parent(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    // Maps both corners from screen to parent client coordinates; a screen top of 300 over a
    // client origin at 250 gives 50.
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void place(const shaken& item, int offset)
{
    // Only the vertical position changes; size, z-order and activation are left alone.
    SetWindowPos(item.window, nullptr, item.start.left, item.start.top + offset, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

}  // namespace

void shake(const std::vector<HWND>& windows)
{
    if (windows.empty())
        return;
    std::vector<shaken> items;
    items.reserve(windows.size());
    for (HWND window : windows) {
        VX_ASSERT(GetParent(window) == GetParent(windows[0]), "shake: windows of different parents");
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        items.push_back({window, rect_in_parent(window)});
    }
    // The last step is 0: each window goes back to the rectangle recorded before the first move.
    const int offsets[] = {2, -2, 0};
    for (int offset : offsets) {
        for (const shaken& item : items)
            place(item, offset);
        // The parent is repainted once per step rather than once per window.
        UpdateWindow(GetParent(windows[0]));
        Sleep(50);
    }
    SetFocus(windows[0]);
}
