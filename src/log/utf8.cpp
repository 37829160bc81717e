#include "log/utf8.h"

#include <cwchar>

std::string to_utf8(const wchar_t* text, size_t length)
{
    if (length == whole_text)
        length = std::wcslen(text);
    std::string out;
    out.reserve(length * 4);
    for (size_t i = 0; i < length; ++i) {
        auto unit = static_cast<unsigned>(text[i]) & 0xFFFFu;
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit < 0x800) {
            out += static_cast<char>(0xC0 | (unit >> 6));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (unit >> 12));
            out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    out.shrink_to_fit();
    return out;
}

std::string to_utf8(const std::wstring& text)
{
    return to_utf8(text.data(), text.size());
}

namespace {

unsigned trailing_bytes(unsigned char lead)
{
    if (lead < 0xC0) return 0;
    if (lead < 0xE0) return 1;
    if (lead < 0xF0) return 2;
    if (lead < 0xF8) return 3;
    if (lead < 0xFC) return 4;
    return 5;
}

bool is_lead_of_length(unsigned char lead, unsigned trailing)
{
    static const unsigned char mask[] = {0x80, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
    static const unsigned char pattern[] = {0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    return (lead & mask[trailing]) == pattern[trailing];
}

const unsigned long sequence_offset[] = {0x00000000UL, 0x00003080UL, 0x000E2080UL,
                                         0x03C82080UL, 0xFA082080UL, 0x82082080UL};

}  // namespace

bool from_utf8(const char* text, size_t length, std::wstring& out)
{
    out.clear();
    if (length == whole_text)
        length = std::char_traits<char>::length(text);
    out.reserve(length);
    auto bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        unsigned trailing = trailing_bytes(bytes[i]);
        if (i + trailing >= length || !is_lead_of_length(bytes[i], trailing)) {
            out.clear();
            return false;
        }
        unsigned long value = 0;
        for (unsigned k = 0; k <= trailing; ++k) {
            if (k > 0 && (bytes[i + k] & 0xC0) != 0x80) {
                out.clear();
                return false;
            }
            value = (value << 6) + bytes[i + k];
        }
        value = (value - sequence_offset[trailing]) & 0xFFFFFFFFUL;
        i += trailing + 1;
        if (value < 0x10000) {
            out += static_cast<wchar_t>(value);
        } else if (value <= 0x10FFFF) {
            value -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (value >> 10));
            out += static_cast<wchar_t>(0xDC00 + (value & 0x3FF));
        } else {
            out.clear();
            return false;
        }
    }
    return true;
}

bool from_utf8(std::string_view text, std::wstring& out)
{
    return from_utf8(text.data(), text.size(), out);
}
