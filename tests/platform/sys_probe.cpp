// sys_probe.exe <mode>: runs one platform operation in a process of its own and tells the result
// through its exit code, for tests whose subject is a whole process (its token, its console). It is
// a GUI program, as the setup is, so that it starts without a console of its own.
//   token          elevation * 10 + is_admin
//   console        0 when the console came up as asked, else a bit per wrong property
//   console-twice  opens the console twice, which must abort the process (fatal exit code 3)
#include <windows.h>

#include <cwchar>

#include "platform/console.h"
#include "platform/handles.h"
#include "platform/token.h"

namespace {

int probe_token()
{
    uint32_t elevation = 0;
    if (!get_elevation(elevation))
        return 999;
    return static_cast<int>(elevation) * 10 + (is_admin() ? 1 : 0);
}

int probe_console()
{
    if (!open_console())
        return 64;
    size_console();
    int wrong = 0;
    if (GetConsoleOutputCP() != 65001)
        wrong |= 1;
    unique_hfile input(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
    DWORD mode = 0;
    if (!GetConsoleMode(input.get(), &mode) || !(mode & 0x40))
        wrong |= 2;
    unique_hfile output(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    if (!GetConsoleScreenBufferInfo(output.get(), &info) || info.dwSize.X != 120 || info.dwSize.Y != 40 ||
        info.srWindow.Right - info.srWindow.Left != 119 || info.srWindow.Bottom - info.srWindow.Top != 39)
        wrong |= 4;
    if (std::fputs("console line\n", stdout) < 0 || std::fputs("console line\n", stderr) < 0)
        wrong |= 8;
    return wrong;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 900;
    if (std::wcscmp(argv[1], L"token") == 0)
        return probe_token();
    if (std::wcscmp(argv[1], L"console") == 0)
        return probe_console();
    if (std::wcscmp(argv[1], L"console-twice") == 0) {
        static_cast<void>(open_console());
        static_cast<void>(open_console());
        return 0;
    }
    return 901;
}
