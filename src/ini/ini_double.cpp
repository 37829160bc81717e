/*
 * Reads and writes double values. A hand-written grammar check decides which texts are accepted,
 * only texts that pass go to strtod, and the result must also be finite. Formatting measures the
 * "%f" output first, then prints into a buffer of that size.
 */
#include "ini/ini_double.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

size_t skip_digits(std::string_view text, size_t at)
{
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at;
    return at;
}

bool is_decimal_number(std::string_view text)
{
    size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    const size_t int_begin = at;
    at = skip_digits(text, at);
    // digits counts integer and fraction digits together, so "5." and ".5" pass while ".", "-" and
    // "" fail.
    size_t digits = at - int_begin;
    if (at < text.size() && text[at] == '.') {
        const size_t frac_begin = ++at;
        at = skip_digits(text, at);
        digits += at - frac_begin;
    }
    if (digits == 0)
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            ++at;
        const size_t exp_begin = at;
        at = skip_digits(text, at);
        // An exponent needs at least one digit: "1e" and "1e+" are refused.
        if (at == exp_begin)
            return false;
    }
    return at == text.size();
}

}  // namespace

bool parse_ini_double(std::string_view text, double& out)
{
    if (!is_decimal_number(text))
        return false;
    // The program never changes the C locale, so the decimal point is '.'.
    const std::string copy(text);
    const double value = std::strtod(copy.c_str(), nullptr);
    // Grammatical text can still overflow: "1e999" yields infinity and is refused, leaving out
    // unchanged.
    if (!std::isfinite(value))
        return false;
    out = value;
    return true;
}

std::string format_ini_double(double value)
{
    const int length = std::snprintf(nullptr, 0, "%f", value);
    if (length <= 0)
        return std::string();
    // The extra byte takes snprintf's terminating null, which the resize then drops.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&text[0], text.size(), "%f", value);
    text.resize(static_cast<size_t>(length));
    return text;
}
