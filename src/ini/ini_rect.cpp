/*
 * Binds a rect32 to four blank-separated decimal numbers. parse trims the text, takes four words
 * with next_word and reads each as a signed 32-bit number. The rectangle is assigned only when all
 * four succeed and no text remains, so "1 2 3" or "1 2 3 4 5" leave it unchanged.
 */
#include "ini/ini_rect.h"

#include "ini/ini_number.h"
#include "ini/ini_text.h"
#include "log/fatal.h"

namespace {

// Splits off the text up to the next white space and the white space after it.
std::string_view next_word(std::string_view& text)
{
    size_t end = 0;
    while (end < text.size() && !is_ini_space(text[end]))
        ++end;
    const std::string_view word = text.substr(0, end);
    while (end < text.size() && is_ini_space(text[end]))
        ++end;
    // Dropping the blanks after the word makes the next call start at a word and lets an empty
    // rest mean nothing follows.
    text.remove_prefix(end);
    return word;
}

}  // namespace

ini_rect::ini_rect(rect32* target) : target_(target)
{
    VX_ASSERT(target_, "settings binding without a variable");
}

bool ini_rect::parse(std::string_view text)
{
    std::string_view rest = trim_ini_space(text);
    int32_t numbers[4] = {0, 0, 0, 0};
    for (int32_t& n : numbers)
        if (!parse_ini_int32(next_word(rest), n))
            return false;
    if (!rest.empty())
        return false;
    *target_ = rect32{numbers[0], numbers[1], numbers[2], numbers[3]};
    return true;
}

bool ini_rect::format(uint32_t index, std::string& out) const
{
    if (index != 0)
        return false;
    out = format_ini_int32(target_->left) + ' ' + format_ini_int32(target_->top) + ' ' +
          format_ini_int32(target_->right) + ' ' + format_ini_int32(target_->bottom);
    return true;
}
