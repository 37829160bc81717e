#include "toolkit/select_all_key.h"

#include <cwchar>

void select_all_key(const sfc_message& message)
{
    if (message.msg != WM_KEYDOWN || message.wparam != 0x41 || GetKeyState(VK_CONTROL) >= 0)
        return;
    wchar_t name[8] = {};
    // Six characters plus the terminator: a longer name is cut and so never matches.
    if (GetClassNameW(message.hwnd, name, 7) == 0 || std::wcscmp(name, L"Edit") != 0)
        return;
    SendMessageW(message.hwnd, EM_SETSEL, 0, -1);
}
