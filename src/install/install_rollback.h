#pragma once
#include "install/install_changes.h"
#include "install/install_procedure.h"

// Reverses everything the installation recorded: registry keys (per-machine, then per-user; a key
// that was there before gets its values back instead of being deleted), files (then the files kept
// aside come back), folders, and the template's folders; then says the installation failed.
void roll_back_installation(install_changes& changes, install_job& job);
