#include <windows.h>

#include "platform/token.h"
#include "setup/settings_sets.h"

// Backup Operators may read and restore every file, which is what the installed application
// does; such users install for everyone like administrators do.
bool default_install_as_admin()
{
    if (is_admin())
        return true;
    bool member = false;
    return check_membership(WinBuiltinBackupOperatorsSid, member) && member;
}
