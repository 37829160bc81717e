#pragma once
// The Windows version the system reports, for the few checks whose outcome depends on it, and the
// version a test run was started for: the test entries for Windows XP and 7 run in prefixes of
// their own that report that version, and name it in VX_EXPECT_WINDOWS ("51", "61").
#include <windows.h>

#include <cstdlib>

// major * 10 + minor: 51 for XP, 60 for Vista, 61 for Windows 7. A program without a manifest that
// names later systems hears 62 at most, as on Windows itself.
inline int reported_windows_version()
{
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info))
        return 0;
    return static_cast<int>(info.dwMajorVersion * 10 + info.dwMinorVersion);
}

// Before Vista a token is never split: no elevation, no stripped start, no band under the message.
inline bool before_vista()
{
    return reported_windows_version() < 60;
}

// The version the test entry names, or 0 when it names none.
inline int expected_windows_version()
{
    const char* value = std::getenv("VX_EXPECT_WINDOWS");
    return value ? std::atoi(value) : 0;
}
