/*
 * Maps a reported version, product type and build to one windows_class_id, and maps class numbers
 * back to display names. The mapping reads no system state, so the same inputs always give the
 * same class.
 */
#include "platform/windows_class.h"

#include <cstdint>

namespace {

constexpr unsigned workstation = 1;

// Windows Server 2019 and 2022 share major.minor 10.0 with Windows 10 and 11: only the build
// number tells them apart.
windows_class_id classify_10(unsigned product_type, unsigned build)
{
    // Workstations switch to Windows 11 at build 22000; servers split at builds 17677 and 20348.
    if (product_type == workstation)
        return build < 22000 ? windows_10 : windows_11;
    if (build < 17677)
        return windows_server_2016;
    return build < 20348 ? windows_server_2019 : windows_server_2022;
}

}  // namespace

windows_class_id classify_windows(unsigned major, unsigned minor, unsigned product_type, unsigned build, bool server_r2)
{
    const bool ws = product_type == workstation;
    // 64 bits so that a nonsense major number cannot wrap around into a known release.
    const uint64_t key = uint64_t{major} * 10 + minor;
    switch (key) {
    case 51:
        return windows_xp;
    case 52:
        return server_r2 ? windows_server_2003_r2 : windows_server_2003;
    case 60:
        return ws ? windows_vista : windows_server_2008;
    case 61:
        return ws ? windows_7 : windows_server_2008_r2;
    case 62:
        return ws ? windows_8 : windows_server_2012;
    case 63:
        return ws ? windows_8_1 : windows_server_2012_r2;
    case 100:
        return classify_10(product_type, build);
    default:
        // Any unlisted key above 100, such as 11.0 (110), counts as newer; one below it, such as
        // 5.0 (50), is unknown.
        return key > 100 ? windows_newer : windows_unknown;
    }
}

const char* windows_class_name(windows_class_id cls)
{
    static const char* const names[] = {
        "Unknown",     "Windows XP", "WS 2003",     "WS 2003 R2",    "Windows Vista", "WS 2008",
        "WS 2008 R2",  "Windows 7",  "WS 2012",     "Windows 8",     "WS 2012 R2",    "Windows 8.1",
        "WS 2016",     "Windows 10", "WS 2019",     "Windows 11",    "WS 2022",       "Unknown",
    };
    // Checked against the table's bounds because a class number may come from anywhere; 0 and 17
    // land on the table's own "Unknown" entries.
    const int index = static_cast<int>(cls);
    if (index < 0 || index >= static_cast<int>(sizeof(names) / sizeof(names[0])))
        return "Unknown";
    return names[index];
}
