// Stand-in for the Valmox 2 application, carried in demo and test packages in place of the real
// one. Started with "--foreground" (as the setup program does after an installation) or with
// "--service" (as the service manager would), it appends one line to "valmox2-runs.txt" beside
// its executable:
//     <32 or 64> <full|limited|default|unknown> <argument> <argument>...
// in UTF-8, so that tests can tell that it ran, which build ran, whether its token was elevated
// (the elevation type of its token) and with which arguments. It then runs as the application
// does, until its window (class "Valmox2.StandIn", a message-only window) is closed, and takes
// part in the update's relaunch handshake:
//   - it creates the relaunch event named after its own executable's identity
//     (update/relaunch_name.h), the same name whatever path started it;
//   - when the event is set, it starts a small waiter from a copy of itself in the temporary
//     folder, which holds the event, and exits, so that its executable is free;
//   - the waiter starts the application again from the same path, with the same command line and
//     in the same current folder, once the event is reset.
// With "--ignore-relaunch" as well it holds the event but never answers it, as a hung instance
// would, so that tests can see what an update or an uninstall does then.
// Any other start does nothing. It is a GUI-subsystem program so that no console window flashes.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/handles.h"
#include "update/relaunch_name.h"

namespace {

#if defined(_WIN64)
constexpr char bitness[] = "64";
#else
constexpr char bitness[] = "32";
#endif

constexpr wchar_t window_class[] = L"Valmox2.StandIn";
constexpr wchar_t waiter_switch[] = L"--relaunch-waiter";
constexpr wchar_t waiter_prefix[] = L"valmox2-relaunch-";

struct local_free_traits {
    using type = LPWSTR*;
    static type empty() { return nullptr; }
    static void close(type p) { LocalFree(p); }
};
using unique_argv = unique_resource<local_free_traits>;

std::string utf8(const std::wstring& text)
{
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring module_path()
{
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    path.resize(length < path.size() ? length : 0);
    return path;
}

std::wstring record_path()
{
    std::wstring path = module_path();
    path.erase(path.find_last_of(L'\\') + 1);  // npos + 1 == 0 leaves nothing: the current directory
    return path + L"valmox2-runs.txt";
}

std::wstring temp_folder()
{
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    return std::wstring(temp, length <= MAX_PATH ? length : 0);
}

std::wstring current_folder()
{
    std::wstring folder(32768, L'\0');
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), &folder[0]);
    folder.resize(length < folder.size() ? length : 0);
    return folder;
}

// The elevation type of this process's token: a setup that runs elevated must start the
// application with the user's ordinary rights unless asked otherwise.
const char* elevation()
{
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw))
        return "unknown";
    unique_handle token(raw);
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    DWORD size = 0;
    if (!GetTokenInformation(token.get(), TokenElevationType, &type, sizeof type, &size))
        return "unknown";
    switch (type) {
    case TokenElevationTypeFull: return "full";
    case TokenElevationTypeLimited: return "limited";
    default: return "default";
    }
}

bool append_line(const std::wstring& path, const std::string& line)
{
    // Shared writing lets two instances started together both record their run.
    unique_hfile file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
           written == line.size();
}

// --- The command line as written: the program's own token, then the rest verbatim.

bool is_blank(wchar_t unit)
{
    return unit == L' ' || unit == L'\t';
}

// Reads one token at the start of text: a quoted one up to its closing quote (paths hold no
// quotes), any other up to the next blank. Answers what follows it, blanks skipped.
const wchar_t* next_token(const wchar_t* text, std::wstring& token)
{
    token.clear();
    if (*text == L'"') {
        for (++text; *text && *text != L'"'; ++text)
            token += *text;
        if (*text)
            ++text;
    } else {
        for (; *text && !is_blank(*text); ++text)
            token += *text;
    }
    while (is_blank(*text))
        ++text;
    return text;
}

std::wstring quoted(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

// --- The waiter: outside the install folder, it holds the event and restarts the application.

// "<copy> --relaunch-waiter <event handle> "<application>" "<current folder>" <arguments as written>"
int run_waiter(const wchar_t* command_line)
{
    std::wstring token, handle_text, application, folder;
    const wchar_t* rest = next_token(command_line, token);
    rest = next_token(rest, token);
    rest = next_token(rest, handle_text);
    rest = next_token(rest, application);
    rest = next_token(rest, folder);
    const unique_handle event(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(wcstoul(handle_text.c_str(), nullptr, 10))));
    // The setup sets the event and resets it after the update; it tells nobody when, so the
    // waiter looks.
    while (WaitForSingleObject(event.get(), 0) == WAIT_OBJECT_0)
        Sleep(100);
    std::wstring restart = quoted(application) + (*rest ? L" " : L"") + rest;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(application.c_str(), &restart[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return 1;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

// Copies of this program left by earlier waiters; one still running stays until next time.
void remove_old_waiters()
{
    const std::wstring temp = temp_folder();
    WIN32_FIND_DATAW data;
    unique_hfind find(FindFirstFileW((temp + waiter_prefix + L"*.exe").c_str(), &data));
    if (!find)
        return;
    do {
        DeleteFileW((temp + data.cFileName).c_str());
    } while (FindNextFileW(find.get(), &data));
}

bool start_waiter(HANDLE event)
{
    const std::wstring copy = temp_folder() + waiter_prefix + std::to_wstring(GetCurrentProcessId()) + L".exe";
    if (!CopyFileW(module_path().c_str(), copy.c_str(), FALSE))
        return false;
    // The waiter inherits its own handle of the event, so the event lives on after this process
    // has ended even when the setup resets and closes it at once.
    if (!SetHandleInformation(event, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
        return false;
    std::wstring token;
    const wchar_t* arguments = next_token(GetCommandLineW(), token);
    std::wstring command = quoted(copy) + L" " + waiter_switch + L" " +
                           std::to_wstring(reinterpret_cast<ULONG_PTR>(event)) + L" " + quoted(module_path()) + L" " +
                           quoted(current_folder()) + L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const std::wstring temp = temp_folder();
    if (!CreateProcessW(copy.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr, temp.c_str(), &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// --- The application.

// The relaunch event of this executable, by its file identity.
unique_handle create_relaunch_event()
{
    unique_hfile self(CreateFileW(module_path().c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!self || !GetFileInformationByHandle(self.get(), &info))
        return unique_handle();
    const std::wstring name =
        relaunch_event_name(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
    // Manual reset: every instance sees the request, and it stays set until the update is done.
    return unique_handle(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

HWND create_window(HINSTANCE instance)
{
    WNDCLASSW cls{};
    cls.lpfnWndProc = window_proc;
    cls.hInstance = instance;
    cls.lpszClassName = window_class;
    RegisterClassW(&cls);
    return CreateWindowExW(0, window_class, module_path().c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                           nullptr);
}

// Runs until the window is closed (0) or the relaunch event is set (the waiter takes over), unless
// it ignores the event.
int run_application(HINSTANCE instance, bool ignore_relaunch)
{
    remove_old_waiters();
    // Without the event (a user who may not create global objects) the application runs all the
    // same; an update then waits in vain for it to let go, as it would for an older release.
    const unique_handle event = create_relaunch_event();
    if (!create_window(instance))
        return 1;
    HANDLE handles[] = {event.get()};
    const DWORD count = event && !ignore_relaunch ? 1 : 0;
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(count, handles, FALSE, INFINITE, QS_ALLINPUT);
        if (count == 1 && woken == WAIT_OBJECT_0)
            return start_waiter(event.get()) ? 0 : 1;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                return 0;
            DispatchMessageW(&message);
        }
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    int argc = 0;
    unique_argv argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    if (!argv)
        return 1;
    if (argc > 1 && lstrcmpW(argv.get()[1], waiter_switch) == 0)
        return run_waiter(GetCommandLineW());
    bool started = false;
    bool ignore_relaunch = false;
    std::string line = bitness;
    line += ' ';
    line += elevation();
    for (int i = 1; i < argc; ++i) {
        started = started || lstrcmpW(argv.get()[i], L"--foreground") == 0 || lstrcmpW(argv.get()[i], L"--service") == 0;
        ignore_relaunch = ignore_relaunch || lstrcmpW(argv.get()[i], L"--ignore-relaunch") == 0;
        line += ' ';
        line += utf8(argv.get()[i]);
    }
    if (!started)
        return 0;
    if (!append_line(record_path(), line + "\n"))
        return 1;
    return run_application(instance, ignore_relaunch);
}
