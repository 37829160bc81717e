#include "platform/console.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "log/fatal.h"
#include "log/utf8.h"
#include "platform/handles.h"

namespace {

constexpr DWORD quick_edit = 0x40;       // ENABLE_QUICK_EDIT_MODE
constexpr DWORD extended_flags = 0x80;   // ENABLE_EXTENDED_FLAGS, needed for quick-edit to take
constexpr UINT utf8_code_page = 65001;
constexpr SHORT columns = 120;
constexpr SHORT rows = 40;

bool opened = false;
HANDLE console_input = nullptr;

// Binds a C stream to a console device. Windows' C runtime reopens the streams of a GUI program
// directly; Wine's refuses a stream that had no descriptor when the process started, so such a
// stream is first given one of its own.
bool reopen_stream(FILE* stream, int number, const wchar_t* device, const wchar_t* mode, int flags)
{
    if (_wfreopen(device, mode, stream))
        return true;
#if defined(_UCRT)
    static_cast<void>(number);
    static_cast<void>(flags);
    return false;
#else
    const int fd = _wopen(device, flags);
    if (fd < 0)
        return false;
    if (fd != number) {
        const bool moved = _dup2(fd, number) == 0;
        _close(fd);
        if (!moved)
            return false;
    }
    stream->_file = number;
    return _wfreopen(device, mode, stream) != nullptr;
#endif
}

}  // namespace

bool open_console()
{
    VX_ASSERT(!opened, "open_console: the console is already open");
    opened = true;
    // A process has at most one console: when it already has one (Wine hands a GUI child its
    // parent's console), the log goes to that one.
    if (!AllocConsole() && GetLastError() != ERROR_ACCESS_DENIED)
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
    static_cast<void>(reopen_stream(stdin, 0, L"CONIN$", L"r", _O_RDONLY));
    static_cast<void>(reopen_stream(stdout, 1, L"CONOUT$", L"w", _O_WRONLY));
    static_cast<void>(reopen_stream(stderr, 2, L"CONOUT$", L"w", _O_WRONLY));
    setvbuf(stdin, nullptr, _IONBF, 0);
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stderr, nullptr, _IONBF, 0);
    return true;
}

void size_console()
{
    if (!console_input)
        return;
    // A handle of its own: the standard output handle may by now be the write-only one the C
    // runtime opened, and the size calls need read access as well.
    const unique_hfile output(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
    if (!output)
        return;
    // The window cannot be larger than the buffer, nor the buffer smaller than the window: set
    // the buffer, then the window, then the buffer again, whichever way the sizes change.
    const COORD size = {columns, rows};
    const SMALL_RECT window = {0, 0, columns - 1, rows - 1};
    SetConsoleScreenBufferSize(output.get(), size);
    SetConsoleWindowInfo(output.get(), TRUE, &window);
    SetConsoleScreenBufferSize(output.get(), size);
}

namespace {

std::string with_crlf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

bool write_all(HANDLE file, const std::string& bytes)
{
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

}  // namespace

bool write_to_caller(const std::string& text)
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const DWORD type = output && output != INVALID_HANDLE_VALUE ? GetFileType(output) : FILE_TYPE_UNKNOWN;
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE)
        return write_all(output, with_crlf(text));
    // The console window it was started from: written as UTF-16, which needs no code page.
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    std::wstring wide;
    bool written = false;
    const unique_hfile console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr));
    if (console && from_utf8(with_crlf("\n" + text), wide)) {
        DWORD count = 0;
        written = WriteConsoleW(console.get(), wide.data(), static_cast<DWORD>(wide.size()), &count, nullptr) &&
                  count == wide.size();
    }
    FreeConsole();
    return written;
}
