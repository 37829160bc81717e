#include "der.h"

std::string der_tlv(uint8_t tag, const std::string& content)
{
    std::string out(1, static_cast<char>(tag));
    const size_t length = content.size();
    if (length < 0x80) {
        out.push_back(static_cast<char>(length));
    } else {
        std::string digits;
        for (size_t rest = length; rest != 0; rest >>= 8)
            digits.insert(digits.begin(), static_cast<char>(rest & 0xFF));
        out.push_back(static_cast<char>(0x80 | digits.size()));
        out += digits;
    }
    return out + content;
}

bool der_read(const std::string& bytes, size_t at, der_element& out)
{
    if (at >= bytes.size() || bytes.size() - at < 2)
        return false;
    out.tag = static_cast<uint8_t>(bytes[at]);
    const uint8_t first = static_cast<uint8_t>(bytes[at + 1]);
    size_t pos = at + 2;
    size_t length = first;
    if (first & 0x80) {
        const size_t digits = first & 0x7F;
        if (digits == 0 || digits > sizeof(size_t) - 1 || bytes.size() - pos < digits)
            return false;
        length = 0;
        for (size_t i = 0; i < digits; ++i)
            length = (length << 8) | static_cast<uint8_t>(bytes[pos + i]);
        pos += digits;
    }
    if (bytes.size() - pos < length)
        return false;
    out.content = pos;
    out.end = pos + length;
    return true;
}
