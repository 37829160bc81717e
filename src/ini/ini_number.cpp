/*
 * Converts unsigned numbers and signed 32-bit numbers to and from text. Every parse goes through
 * parse_ini_digits, which checks each character against the radix and the running value against
 * the caller's maximum. parse_ini_int32 strips the sign and picks that maximum from it. Formatting
 * collects digits least significant first and reverses them.
 */
#include "ini/ini_number.h"

#include "log/fatal.h"

namespace {

int digit_value(char c, unsigned radix)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    // Letters beyond the radix give -1, so 'a' is not a decimal digit.
    return v >= 0 && static_cast<unsigned>(v) < radix ? v : -1;
}

}  // namespace

bool parse_ini_digits(std::string_view text, unsigned radix, uint64_t max, uint64_t& out)
{
    VX_ASSERT(radix == 10 || radix == 16, "unsupported radix");
    if (text.empty())
        return false;
    uint64_t value = 0;
    for (char c : text) {
        const int d = digit_value(c, radix);
        if (d < 0)
            return false;
        // Checking before multiplying keeps value * radix + d within max without ever overflowing.
        // For example, with max 255 and radix 10, reading the 6 of "256" finds value 25 > (255 -
        // 6) / 10 = 24, and fails.
        if (value > (max - static_cast<uint64_t>(d)) / radix)
            return false;
        value = value * radix + static_cast<uint64_t>(d);
    }
    out = value;
    return true;
}

bool parse_ini_int32(std::string_view text, int32_t& out)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The negative limit is one larger, so "-2147483648" is accepted; the negation happens in 64
    // bits.
    const uint64_t limit = negative ? 2147483648u : 2147483647u;
    uint64_t magnitude = 0;
    if (!parse_ini_digits(text, 10, limit, magnitude))
        return false;
    const int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    out = static_cast<int32_t>(value);
    return true;
}

std::string format_ini_unsigned(uint64_t value, unsigned radix, unsigned width)
{
    VX_ASSERT(radix == 10 || radix == 16, "unsupported radix");
    // 24 characters hold the 20 decimal digits of the largest uint64.
    char digits[24];
    unsigned n = 0;
    // The do-while writes "0" for zero instead of nothing.
    do {
        digits[n++] = "0123456789abcdef"[value % radix];
        value /= radix;
    } while (value != 0);
    std::string text;
    if (width > n)
        text.assign(width - n, '0');
    while (n > 0)
        text += digits[--n];
    return text;
}

std::string format_ini_int32(int32_t value)
{
    // Widening first lets INT32_MIN be negated without overflowing.
    const int64_t wide = value;
    if (wide < 0)
        return "-" + format_ini_unsigned(static_cast<uint64_t>(-wide), 10, 0);
    return format_ini_unsigned(static_cast<uint64_t>(wide), 10, 0);
}
