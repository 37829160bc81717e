#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Number conversions of the settings bindings, written out by hand so that every host reads and
// writes the same texts: the C runtimes disagree on the 64-bit conversions (msvcrt knows only
// %I64u, glibc only %llu) and leave overflow undefined.

// One or more digits of the radix (10 or 16, either letter case) and nothing else, with a value
// of at most max. Stricter than a scanf conversion on purpose: a sign ("-1" would wrap to the
// largest value), inner blanks or a second "0x" make the value invalid instead of something else.
[[nodiscard]] bool parse_ini_digits(std::string_view text, unsigned radix, uint64_t max, uint64_t& out);

// An optional '-' or '+' followed by decimal digits, within the range of a signed 32-bit number.
[[nodiscard]] bool parse_ini_int32(std::string_view text, int32_t& out);

// Lower-case hexadecimal or decimal digits, padded with leading zeros to at least width digits.
std::string format_ini_unsigned(uint64_t value, unsigned radix, unsigned width);
std::string format_ini_int32(int32_t value);
