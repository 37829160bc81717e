// Stand-in for the Valmox 2 application, carried in demo and test packages in place of the real
// one. Started with "--foreground" (as the setup program does after an installation) it appends
// one line to "valmox2-runs.txt" beside its executable and exits:
//     <32 or 64> <full|limited|default|unknown> <argument> <argument>...
// in UTF-8, so that tests can tell that it ran, which build ran, whether its token was elevated
// (the elevation type of its token) and with which arguments. Any other start does nothing. It is a GUI-subsystem program so that no console window flashes.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/handles.h"

namespace {

#if defined(_WIN64)
constexpr char bitness[] = "64";
#else
constexpr char bitness[] = "32";
#endif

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

std::wstring record_path()
{
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    path.resize(length < path.size() ? length : 0);
    path.erase(path.find_last_of(L'\\') + 1);  // npos + 1 == 0 leaves nothing: the current directory
    return path + L"valmox2-runs.txt";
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

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    int argc = 0;
    unique_argv argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    if (!argv)
        return 1;
    bool foreground = false;
    std::string line = bitness;
    line += ' ';
    line += elevation();
    for (int i = 1; i < argc; ++i) {
        foreground = foreground || lstrcmpW(argv.get()[i], L"--foreground") == 0;
        line += ' ';
        line += utf8(argv.get()[i]);
    }
    if (!foreground)
        return 0;
    return append_line(record_path(), line + "\n") ? 0 : 1;
}
