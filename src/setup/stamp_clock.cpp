/*
 * Reads the system time, passes its 64-bit tick count through creation_stamp and splits the result
 * back into the two 32-bit halves of a FILETIME.
 */
#include "setup/stamp_clock.h"

#include <cstdint>

#include "setup/creation_stamp.h"

FILETIME current_creation_stamp()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const uint64_t stamp = creation_stamp((uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime);
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(stamp & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<DWORD>(stamp >> 32);
    return time;
}
