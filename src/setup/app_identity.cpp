/*
 * Holds the one app_identity as a function-local static, created on first use.
 */
#include "setup/app_identity.h"

app_identity& app_id()
{
    static app_identity identity;
    return identity;
}
