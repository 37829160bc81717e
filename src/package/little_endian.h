#pragma once
// Little-endian integers of the package layout and of the PE headers around it, read and written
// byte by byte so that neither alignment nor the host's byte order matters. Shared by the setup
// program and the build-machine tools; needs no Windows header.
#include <cstdint>

inline uint16_t le16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

inline uint32_t le32(const uint8_t* at)
{
    return at[0] | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) | (uint32_t{at[3]} << 24);
}

inline void store_le32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}
