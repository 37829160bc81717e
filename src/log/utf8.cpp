#include "log/utf8.h"

#include <cstdint>
#include <cwchar>

namespace {

const unsigned char lead_mark[] = {0x00, 0xC0, 0xE0, 0xF0};

// A surrogate pair is one code point; a surrogate without its partner is no character at all.
uint32_t code_point_at(const wchar_t* text, size_t length, size_t& i)
{
    const uint32_t unit = static_cast<uint32_t>(text[i]) & 0xFFFFu;
    if (unit < 0xD800 || unit > 0xDFFF)
        return unit;
    const uint32_t low = i + 1 < length ? static_cast<uint32_t>(text[i + 1]) & 0xFFFFu : 0;
    if (unit > 0xDBFF || low < 0xDC00 || low > 0xDFFF)
        return 0xFFFD;
    ++i;
    return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
}

}  // namespace

std::string to_utf8(const wchar_t* text, size_t length)
{
    if (length == whole_text)
        length = std::wcslen(text);
    std::string out;
    out.reserve(length * 3);
    for (size_t i = 0; i < length; ++i) {
        const uint32_t code = code_point_at(text, length, i);
        unsigned trailing = code < 0x80 ? 0 : code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
        out += static_cast<char>(lead_mark[trailing] | (code >> (6 * trailing)));
        while (trailing-- > 0)
            out += static_cast<char>(0x80 | ((code >> (6 * trailing)) & 0x3F));
    }
    out.shrink_to_fit();
    return out;
}

std::string to_utf8(const std::wstring& text)
{
    return to_utf8(text.data(), text.size());
}

namespace {

// The smallest value each length may carry: anything below it has a shorter form.
const uint32_t least_value[] = {0, 0x80, 0x800, 0x10000};

// Reads the sequence at bytes[i] and moves past it. Only the shortest form of a Unicode scalar
// value is taken: an overlong form ("C0 AE" for a dot) would let a text pass every check made on
// it and mean something else once decoded, and an encoded surrogate, a value above U+10FFFF or a
// five- or six-byte form is no character.
bool decode_one(const unsigned char* bytes, size_t length, size_t& i, uint32_t& value)
{
    const unsigned lead = bytes[i++];
    if (lead < 0x80) {
        value = lead;
        return true;
    }
    // A continuation byte cannot lead, and F8 to FF lead no form of a scalar value.
    if (lead < 0xC0 || lead >= 0xF8)
        return false;
    const unsigned trailing = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    if (length - i < trailing)
        return false;
    value = lead & (0x3Fu >> trailing);
    for (unsigned k = 0; k < trailing; ++k) {
        const unsigned next = bytes[i++];
        if ((next & 0xC0) != 0x80)
            return false;
        value = value << 6 | (next & 0x3F);
    }
    return value >= least_value[trailing] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

}  // namespace

bool from_utf8(const char* text, size_t length, std::wstring& out)
{
    out.clear();
    if (length == whole_text)
        length = std::char_traits<char>::length(text);
    out.reserve(length);
    auto bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    uint32_t value = 0;
    while (i < length) {
        if (!decode_one(bytes, length, i, value)) {
            out.clear();
            return false;
        }
        if (value < 0x10000) {
            out += static_cast<wchar_t>(value);
        } else {
            value -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (value >> 10));
            out += static_cast<wchar_t>(0xDC00 + (value & 0x3FF));
        }
    }
    return true;
}

bool from_utf8(std::string_view text, std::wstring& out)
{
    return from_utf8(text.data(), text.size(), out);
}
