#pragma once
// The uninstaller's two runs. The started run (from the install folder) asks, gets full rights
// when the installation is for everyone, and hands the removal to a copy of itself in the
// temporary folder, waiting for it so that whoever started it learns the outcome. The copy's run
// asks running instances of the application to let go, removes the installation with the started
// uninstaller's own file, and finally itself.
#include <string>

#include "uninstall/uninstall_log.h"
#include "uninstall/uninstall_options.h"

enum uninstall_exit_code : int {
    uninstall_removed = 0,
    uninstall_cancelled = 1,
    uninstall_failed = 2,
};

// The name the copies in the temporary folder start with, followed by a process id and ".exe".
inline constexpr wchar_t copy_prefix[] = L"valmox2-uninstall-";

int run_started(const uninstall_options& options, uninstall_log& log);
int run_copy(const uninstall_options& options, uninstall_log& log);
