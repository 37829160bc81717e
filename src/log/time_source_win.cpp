/*
 * Reads the system's local time and zone bias into a local_time, and builds time_loggers that call
 * it once per line.
 */
#include <windows.h>

#include "log/logger.h"

local_time system_local_time()
{
    TIME_ZONE_INFORMATION zone{};
    GetTimeZoneInformation(&zone);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    local_time t;
    t.year = now.wYear;
    t.month = now.wMonth;
    t.day = now.wDay;
    t.hour = now.wHour;
    t.minute = now.wMinute;
    t.second = now.wSecond;
    t.millis = now.wMilliseconds;
    t.bias_minutes = zone.Bias;  // the base bias only: daylight saving is deliberately not shown
    return t;
}

time_logger* make_time_logger(logger* inner)
{
    // Returned with count 1, for the caller to adopt.
    return new time_logger(inner, &system_local_time);
}
