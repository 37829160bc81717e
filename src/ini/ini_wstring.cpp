#include "ini/ini_wstring.h"

#include "log/fatal.h"
#include "log/utf8.h"

ini_wstring::ini_wstring(std::wstring* target) : target_(target)
{
    VX_ASSERT(target_, "settings binding without a variable");
}

bool ini_wstring::parse(std::string_view text)
{
    std::wstring converted;
    if (!from_utf8(text, converted))
        return false;
    // A NUL byte in the text would cut a path short where the system reads it while every check
    // on the whole string saw something else.
    if (converted.find(L'\0') != std::wstring::npos)
        return false;
    *target_ = std::move(converted);
    return true;
}

bool ini_wstring::format(uint32_t index, std::string& out) const
{
    if (index != 0)
        return false;
    out = to_utf8(*target_);
    return true;
}
