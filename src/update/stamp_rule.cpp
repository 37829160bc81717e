/*
 * The stamp rule depends only on whether the installed display name begins with the beta prefix.
 */
#include "update/stamp_rule.h"

#include "setup/product.h"

bool stamps_every_file(const std::wstring& installed_display_name)
{
    const std::wstring beta = product::beta_display_prefix;
    return installed_display_name.compare(0, beta.size(), beta) == 0;
}
