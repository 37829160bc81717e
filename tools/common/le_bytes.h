#pragma once
// Little-endian integers inside byte strings (package archive fields and PE headers).
#include <cstddef>
#include <cstdint>
#include <string>

inline uint32_t get_u32le(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 4; i-- > 0;)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

inline uint16_t get_u16le(const std::string& bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

inline void set_u32le(std::string& bytes, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline void append_u32le(std::string& bytes, uint32_t value)
{
    bytes.append(4, '\0');
    set_u32le(bytes, bytes.size() - 4, value);
}
