#pragma once
// The name of the event through which the setup asks running instances of the application to let
// go of its executable and, by resetting it, to start again. The application computes the same
// name for its own executable, so this is the one definition both sides share. The name comes
// from the file's identity rather than its path, so that every path naming the file (a short
// name, a different letter case, a mapped drive) meets on the same event. No Windows header:
// the application stand-in and the native tests include it as well.
#include <cstdint>
#include <string>

// "Global\Valmox2." + 32 lower-case hex digits + ".Relaunch". The digits are 16 bytes: four zero
// bytes, then the volume serial number and the high and low parts of the file index, each most
// significant byte first.
inline std::wstring relaunch_event_name(uint32_t volume, uint32_t index_high, uint32_t index_low)
{
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring name = L"Global\\Valmox2.";
    const uint32_t words[] = {0, volume, index_high, index_low};
    for (uint32_t word : words) {
        for (int shift = 28; shift >= 0; shift -= 4)
            name += digits[(word >> shift) & 0xF];
    }
    return name + L".Relaunch";
}
