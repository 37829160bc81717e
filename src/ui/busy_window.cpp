/*
 * Sets up a small busy window: gives the frame its big and small icons when each loads, makes the
 * logo control a square as tall as the text control beside it, shows the big icon there, and sets
 * the title.
 */
#include "ui/busy_window.h"

#include "res/resource.h"

void start_busy_window(sfc_dialog& window, sfc_icon& big_icon, sfc_icon& small_icon)
{
    if (big_icon.load(GetSystemMetrics(SM_CXICON)))
        window.send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon.get()));
    if (small_icon.load(GetSystemMetrics(SM_CXSMICON)))
        window.send(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon.get()));
    sfc_hwnd icon;
    icon.bind_item(window.get(), IDC_LOGO);
    sfc_hwnd text;
    text.bind_item(window.get(), IDC_BUSY_TEXT);
    RECT place = icon.window_rect(window.get());
    RECT beside = text.window_rect(window.get());
    // Only the icon's top-left corner is kept. For example, text 16 pixels high gives a 16 by 16
    // icon.
    const int side = beside.bottom - beside.top;
    icon.move(RECT{place.left, place.top, place.left + side, place.top + side});
    icon.send(STM_SETICON, reinterpret_cast<WPARAM>(big_icon.get()));
    window.set_text(L"Valmox 2 Update");
}
