#pragma once
// Reading "uninstall.dat" from the install folder.
#include <string>

#include "setup/undo_lists.h"
#include "uninstall/record_check.h"
#include "uninstall/uninstall_log.h"
#include "uninstall/uninstall_options.h"

// False, with a message that says why, for a record that cannot be read, one larger than
// max_record_bytes (record_check.h), and one that lists nothing at all (then it is no record of
// ours): nothing is removed by such a record.
[[nodiscard]] bool read_undo_file(const std::wstring& install_dir, undo_lists& record,
                                  const uninstall_options& options, uninstall_log& log);

// What the lines of a record from install_dir (resolved) may name on this machine: the product's
// keys, and the Start Menu "Programs" folders of this user and of everyone (one the shell cannot
// name is left out, and so is its group).
record_scope removal_scope(const std::wstring& install_dir);
