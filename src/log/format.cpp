/*
 * Formats printf-style into a std::string, with two shortcuts that bypass the fixed buffer
 * entirely.
 */
#include "log/format.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr size_t format_buffer_units = 1024;
}

std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string text = vformat(fmt, args);
    va_end(args);
    return text;
}

std::string vformat(const char* fmt, va_list args)
{
    // Copied whole at any length; a null argument gives an empty string.
    if (std::strcmp(fmt, "%s") == 0) {
        const char* whole = va_arg(args, const char*);
        return whole ? std::string(whole) : std::string();
    }
    if (std::strchr(fmt, '%') == nullptr)
        return std::string(fmt);
    // One spare byte for the terminator, so that exactly 1,024 characters still fit.
    char buffer[format_buffer_units + 1];
    int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    // A negative result or a count over 1,024 means the text did not fit. A 1,500-character result
    // comes out empty rather than cut.
    if (n < 0 || static_cast<size_t>(n) > format_buffer_units)
        return std::string();
    return std::string(buffer, static_cast<size_t>(n));
}
