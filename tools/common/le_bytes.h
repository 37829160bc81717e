#pragma once
// Little-endian fields at an offset of a byte string (package archive fields and PE headers), by
// the setup program's own reading and writing rules (package/little_endian.h). The caller makes
// sure that the whole field lies within the string.
#include <cstddef>
#include <cstdint>
#include <string>

#include "package/little_endian.h"

inline const uint8_t* bytes_at(const std::string& bytes, size_t at)
{
    return reinterpret_cast<const uint8_t*>(bytes.data()) + at;
}

inline uint32_t get_u32le(const std::string& bytes, size_t at)
{
    return le32(bytes_at(bytes, at));
}

inline uint16_t get_u16le(const std::string& bytes, size_t at)
{
    return le16(bytes_at(bytes, at));
}

inline void set_u32le(std::string& bytes, size_t at, uint32_t value)
{
    store_le32(reinterpret_cast<uint8_t*>(&bytes[at]), value);
}

inline void append_u32le(std::string& bytes, uint32_t value)
{
    bytes.append(4, '\0');
    set_u32le(bytes, bytes.size() - 4, value);
}
