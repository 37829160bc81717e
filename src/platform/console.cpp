#include "platform/console.h"

#include <windows.h>

#include <cstdio>

#include "log/fatal.h"

namespace {

constexpr DWORD quick_edit = 0x40;       // ENABLE_QUICK_EDIT_MODE
constexpr DWORD extended_flags = 0x80;   // ENABLE_EXTENDED_FLAGS, needed for quick-edit to take
constexpr UINT utf8_code_page = 65001;
constexpr SHORT columns = 120;
constexpr SHORT rows = 40;

bool opened = false;
HANDLE console_input = nullptr;

}  // namespace

bool open_console()
{
    VX_ASSERT(!opened, "open_console: the console is already open");
    opened = true;
    if (!AllocConsole())
        return false;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return false;
    console_input = input;
    SetConsoleOutputCP(utf8_code_page);
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode) && !(mode & quick_edit))
        SetConsoleMode(input, mode | quick_edit | extended_flags);
    // The C streams were bound at start-up to whatever the process had then (nothing, for a
    // GUI program); bind them to the new console.
    static_cast<void>(_wfreopen(L"CONIN$", L"r", stdin));
    static_cast<void>(_wfreopen(L"CONOUT$", L"w", stdout));
    static_cast<void>(_wfreopen(L"CONOUT$", L"w", stderr));
    setvbuf(stdin, nullptr, _IONBF, 0);
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stderr, nullptr, _IONBF, 0);
    return true;
}

void size_console()
{
    if (!console_input)
        return;
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    // The window cannot be larger than the buffer, nor the buffer smaller than the window: set
    // the buffer, then the window, then the buffer again, whichever way the sizes change.
    const COORD size = {columns, rows};
    const SMALL_RECT window = {0, 0, columns - 1, rows - 1};
    SetConsoleScreenBufferSize(output, size);
    SetConsoleWindowInfo(output, TRUE, &window);
    SetConsoleScreenBufferSize(output, size);
}
