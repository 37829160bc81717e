/*
 * Strips settings white space from both ends of a view, copying no characters.
 */
#include "ini/ini_text.h"

std::string_view trim_ini_space(std::string_view text)
{
    while (!text.empty() && is_ini_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_ini_space(text.back()))
        text.remove_suffix(1);
    return text;
}
