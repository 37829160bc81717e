#include <windows.h>

#include <atomic>

#include "platform/windows_class.h"

namespace {

// Zero until the version has been read once; reading it again gives the same answer, so two
// threads racing on the first read do no harm.
std::atomic<windows_class_id> current_class{windows_unknown};

windows_class_id read_windows_class()
{
    OSVERSIONINFOEXW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)) || info.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return windows_unknown;
    // SM_SERVERR2 is only asked on 5.2, where it tells Server 2003 R2 from Server 2003 and 64-bit XP.
    const bool r2 = info.dwMajorVersion == 5 && info.dwMinorVersion == 2 && GetSystemMetrics(SM_SERVERR2) != 0;
    return classify_windows(info.dwMajorVersion, info.dwMinorVersion, info.wProductType, info.dwBuildNumber, r2);
}

}  // namespace

windows_class_id windows_class()
{
    windows_class_id cls = current_class.load();
    if (cls == windows_unknown) {
        cls = read_windows_class();
        current_class.store(cls);
    }
    return cls;
}
