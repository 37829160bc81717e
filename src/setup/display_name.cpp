/*
 * Builds the display name and version text of a release from its file version, with one naming
 * scheme for betas (major part 0) and another for releases.
 */
#include "setup/display_name.h"

#include "log/format.h"
#include "setup/product.h"

namespace {

std::wstring widen(const std::string& ascii)
{
    // Each char becomes one wchar_t, which holds for the ASCII text that format produces here.
    return std::wstring(ascii.begin(), ascii.end());
}

unsigned long part(const file_version& version, int index)
{
    return static_cast<unsigned long>(version.parts[index]);
}

}  // namespace

release_names names_of_release(const file_version& v)
{
    release_names names;
    const std::wstring app = product::app_name;
    if (part(v, 0) == 0) {
        names.display_name = app + widen(format(" (Beta release %lu)", part(v, 1)));
        names.version_text = widen(format("0.%lu.%lu.%lu", part(v, 1), part(v, 2), part(v, 3)));
        return names;
    }
    std::string release;
    if (part(v, 3) != 0)
        release = format("%lu.%lu.%lu", part(v, 1), part(v, 2), part(v, 3));
    else if (part(v, 2) != 0)
        release = format("%lu.%lu", part(v, 1), part(v, 2));
    else
        release = format("%lu", part(v, 1));
    names.display_name = app + L" / Release " + widen(release);
    names.version_text = widen(format("%lu.%lu.%lu", part(v, 1), part(v, 2), part(v, 3)));
    return names;
}
