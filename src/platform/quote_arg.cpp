#include "platform/quote_arg.h"

std::wstring quote_arg(const std::wstring& text)
{
    if (text.empty() || text.find_first_of(L" \t") == std::wstring::npos || text.find(L'"') != std::wstring::npos)
        return text;
    // "C:\a b\\" needs four backslashes before the closing quote: an odd count would turn the
    // quote into a literal one and glue the next argument to this one.
    const size_t last = text.find_last_not_of(L'\\');
    const size_t trailing = last == std::wstring::npos ? text.size() : text.size() - 1 - last;
    std::wstring quoted;
    quoted.reserve(text.size() + trailing + 2);
    quoted += L'"';
    quoted += text;
    quoted.append(trailing, L'\\');
    quoted += L'"';
    return quoted;
}
