/*
 * Picks out recorded shortcut paths under a Programs folder by wildcard and derives their new
 * names. The pattern and the path are both lowered, since wildcard_match compares units exactly.
 */
#include "update/shortcut_rename.h"

#include "platform/path.h"

namespace {

std::wstring lower(const std::wstring& text)
{
    std::wstring out = text;
    for (wchar_t& unit : out)
        unit = simple_lower(unit);
    return out;
}

}  // namespace

bool wildcard_match(const std::wstring& text, const std::wstring& pattern)
{
    // Iterative with one back-track point: the last '*' seen and where its run ended.
    size_t t = 0, p = 0;
    size_t star = std::wstring::npos, star_text = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            star_text = t;
        } else if (star != std::wstring::npos) {
            // After a mismatch the last '*' takes one more unit and matching restarts behind it:
            // "a*c" against "abbc" retries at t=2, then t=3, and succeeds.
            p = star + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest.
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

std::wstring old_shortcut_pattern(const std::wstring& programs_folder)
{
    return lower(with_backslash(programs_folder) + L"*\\Valmox.lnk");
}

bool is_old_shortcut(const std::wstring& path, const std::wstring& pattern)
{
    return wildcard_match(lower(path), pattern);
}

std::wstring renamed_shortcut(const std::wstring& path)
{
    return path.substr(0, path.size() >= 4 ? path.size() - 4 : 0) + L" 2.lnk";
}
