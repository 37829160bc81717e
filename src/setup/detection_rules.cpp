/*
 * Reads beta numbers from display names and fills a display name into message text, without
 * calling the system.
 */
#include "setup/detection_rules.h"

#include <cwchar>

#include "setup/product.h"

bool beta_release_number(const std::wstring& display_name, unsigned& number)
{
    const std::wstring pattern = std::wstring(product::beta_display_prefix) + L" %u)";
    // Success needs only the number to be converted: the closing parenthesis is compared after the
    // count is already set.
    return std::swscanf(display_name.c_str(), pattern.c_str(), &number) == 1;
}

bool is_early_beta(const std::wstring& display_name)
{
    unsigned number = 0;
    // A name that carries no beta number is never early.
    return beta_release_number(display_name, number) && number < product::first_movable_service_beta;
}

std::wstring fill_in_name(const std::wstring& message, const std::wstring& display_name)
{
    std::wstring text;
    size_t from = 0;
    for (size_t at = message.find(L"%s"); at != std::wstring::npos; at = message.find(L"%s", from)) {
        text.append(message, from, at - from);
        text += display_name;
        from = at + 2;
    }
    return text + message.substr(from);
}
