#pragma once
// Reading "uninstall.dat" from the install folder.
#include <string>

#include "log/api_error.h"
#include "setup/undo_lists.h"

// False when the file cannot be read, or lists nothing at all (then it is no record of ours).
[[nodiscard]] bool read_undo_file(const std::wstring& install_dir, undo_lists& record, api_error_cb& cb);
