// Process entry of the setup program.
#include <windows.h>

#include <cstdlib>

#include "platform/dll_search.h"
#include "setup/product.h"
#include "setup/run/setup_main.h"

namespace {

bool key_down(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

bool key_toggled(int key)
{
    return (GetKeyState(key) & 0x0001) != 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    restrict_dll_search();
    // Ctrl+Shift with Caps Lock on: a pause at start-up, long enough to attach a debugger.
    if (key_down(VK_CONTROL) && key_down(VK_SHIFT) && key_toggled(VK_CAPITAL))
        MessageBoxW(nullptr, L"Starting up...", product::setup_title, MB_SETFOREGROUND);
    return setup_main(__argc, __wargv);
}
