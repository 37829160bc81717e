#pragma once
#include <string_view>

// White space of settings texts: tab, line feed, vertical tab, form feed, carriage return and
// blank. Fixed here rather than taken from <cctype>, whose answer depends on the locale.
constexpr bool is_ini_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view trim_ini_space(std::string_view text);
