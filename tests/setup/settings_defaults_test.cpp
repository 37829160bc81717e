#include <gtest/gtest.h>

#include "platform/token.h"
#include "setup/settings_sets.h"

namespace {

// Wine starts every process with a full administrator token, so the default is to install for
// everyone; a member of Backup Operators alone cannot be arranged under Wine.
TEST(settings_defaults, administrator_installs_for_everyone_by_default)
{
    ASSERT_TRUE(is_admin());
    EXPECT_TRUE(default_install_as_admin());
}

}  // namespace
