/*
 * Converts between value text and a variable of one of seven kinds, held through an untyped
 * pointer whose type the constructor checks against the stated kind. For strings, parse assigns
 * the text as it is. For the other kinds, parse trims the text and passes it to parse_number,
 * which picks a number helper by kind and writes the variable only on success. For the unsigned
 * kinds, parsing records in base the form the text used, and format writes the number back in that
 * form. For example, a uint32 read from "0x1f" is written as "0x0000001f", and one read from "31"
 * as "31".
 */
#include "ini/ini_common.h"

#include "ini/ini_double.h"
#include "ini/ini_number.h"
#include "ini/ini_text.h"
#include "log/fatal.h"

ini_common::ini_common(void* target, uint32_t kind, uint32_t kind_of_target) : target_(target), kind_(kind)
{
    VX_ASSERT(target_, "settings binding without a variable");
    VX_ASSERT(kind_ >= ini_bool && kind_ <= ini_string, "settings binding of an unknown kind");
    // The template constructor passes ini_kind_of(target), so a kind that does not match the
    // pointer's type stops here instead of making every later cast of target_ wrong.
    VX_ASSERT(kind_ == kind_of_target, "settings binding kind does not match its variable");
}

void ini_common::check_base() const
{
    const bool numeric = kind_ == ini_uint16 || kind_ == ini_uint32 || kind_ == ini_uint64;
    // base is a public field, so it is checked on every parse and format: the unsigned kinds
    // accept 0 to 3, every other kind must keep ini_base_initial.
    VX_ASSERT(numeric ? base <= ini_base_hex_prefix : base == ini_base_initial, "settings binding with a wrong base");
}

bool ini_common::parse_unsigned(std::string_view text, uint64_t max, uint64_t& out)
{
    unsigned radix = 16;
    // With ini_base_hex, text is always read as bare hexadecimal; otherwise its prefix overwrites
    // base, even when the digits then fail. For example, "0x1f" sets 3 and reads 31, and "31" sets
    // 2.
    if (base != ini_base_hex) {
        // Only a lower-case x makes the prefix; "0X1F" is read as a decimal number and fails.
        if (text.size() >= 2 && text[0] == '0' && text[1] == 'x') {
            base = ini_base_hex_prefix;
            text.remove_prefix(2);
        } else {
            base = ini_base_decimal;
            radix = 10;
        }
    }
    return parse_ini_digits(text, radix, max, out);
}

std::string ini_common::format_unsigned(uint64_t number, unsigned width) const
{
    if (base == ini_base_hex)
        return format_ini_unsigned(number, 16, width);
    if (base == ini_base_hex_prefix)
        return "0x" + format_ini_unsigned(number, 16, width);
    // Decimal ignores width, so initial and decimal values are never zero-padded.
    return format_ini_unsigned(number, 10, 0);
}

bool ini_common::parse_number(std::string_view text)
{
    uint64_t number = 0;
    switch (kind_) {
    case ini_bool:
        // Only the exact texts "0" and "1" count; "true" or "01" fail.
        if (text != "0" && text != "1")
            return false;
        *static_cast<bool*>(target_) = text == "1";
        return true;
    case ini_int32:
        return parse_ini_int32(text, *static_cast<int32_t*>(target_));
    case ini_uint16:
        // The maximum makes the narrowing cast lossless; "65536" fails and leaves the variable as
        // it was.
        if (!parse_unsigned(text, UINT16_MAX, number))
            return false;
        *static_cast<uint16_t*>(target_) = static_cast<uint16_t>(number);
        return true;
    case ini_uint32:
        if (!parse_unsigned(text, UINT32_MAX, number))
            return false;
        *static_cast<uint32_t*>(target_) = static_cast<uint32_t>(number);
        return true;
    case ini_uint64:
        // Parses straight into the variable; parse_ini_digits writes its output only on success.
        return parse_unsigned(text, UINT64_MAX, *static_cast<uint64_t*>(target_));
    case ini_double:
        return parse_ini_double(text, *static_cast<double*>(target_));
    default:
        // Strings never get here because parse handles them first, and the constructor refuses
        // kinds outside 1 to 7.
        fatal_error("settings binding of an unknown kind");
    }
}

bool ini_common::parse(std::string_view text)
{
    check_base();
    if (kind_ == ini_string) {
        static_cast<std::string*>(target_)->assign(text.data(), text.size());
        return true;
    }
    return parse_number(trim_ini_space(text));
}

bool ini_common::format(uint32_t index, std::string& out) const
{
    check_base();
    if (index != 0)
        return false;
    switch (kind_) {
    case ini_bool:
        out = *static_cast<const bool*>(target_) ? "1" : "0";
        break;
    case ini_int32:
        out = format_ini_int32(*static_cast<const int32_t*>(target_));
        break;
    case ini_uint16:
        // The widths are the hexadecimal digits of each type (4, 8, 16) and are used only for the
        // two hexadecimal bases.
        out = format_unsigned(*static_cast<const uint16_t*>(target_), 4);
        break;
    case ini_uint32:
        out = format_unsigned(*static_cast<const uint32_t*>(target_), 8);
        break;
    case ini_uint64:
        out = format_unsigned(*static_cast<const uint64_t*>(target_), 16);
        break;
    case ini_double:
        out = format_ini_double(*static_cast<const double*>(target_));
        break;
    default:
        // Only ini_string reaches this default.
        out = *static_cast<const std::string*>(target_);
        break;
    }
    return true;
}
