/*
 * Fills a message record from the procedure's arguments, stamped with the tick count and cursor
 * position at the call.
 */
#include "toolkit/sfc_message.h"

sfc_message make_sfc_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    sfc_message m;
    m.hwnd = hwnd;
    m.msg = msg;
    m.wparam = wparam;
    m.lparam = lparam;
    m.time = GetTickCount();
    GetCursorPos(&m.pt);
    return m;
}
