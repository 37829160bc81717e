#pragma once
// Where an installation may go, one rule wherever a folder enters: the wizard (typed or browsed),
// the settings file and --folder. The rule itself asks nothing of the system: the Windows folder
// and the longest name the installation writes are parameters, so it is tested natively as well.
#include <cstddef>
#include <string>

#include "package/file_index.h"
#include "res/resource.h"

class setup_context2;

// Why a folder or group is refused; each value is the identifier of the text that says so.
enum folder_verdict : unsigned {
    folder_ok = 0,
    folder_not_full_path = IDS_FOLDER_NOT_FULL_PATH,  // relative, rooted, drive-relative, invalid names
    folder_long_form = IDS_FOLDER_LONG_FORM,          // "\\?\..."; the program adds that form itself
    folder_too_long = IDS_FOLDER_TOO_LONG,            // an installed file's path would reach 260
    folder_drive_root = IDS_FOLDER_DRIVE_ROOT,        // "C:\" or "\\server\share\"
    folder_in_windows = IDS_FOLDER_IN_WINDOWS,        // the Windows folder or one inside it
    folder_is_file = IDS_FOLDER_IS_FILE,              // an existing file (asked of the system)
    group_not_a_name = IDS_GROUP_NOT_A_NAME,          // the Start Menu group is not one folder name
};

// Checks path against the rule: an absolute drive or network path, "." and ".." resolved (at the
// root ".." stays there), not in the long form, not a root, not windows_folder nor inside it, and
// short enough that path + "\" + a name of longest_name units stays under 260 units. On
// folder_ok, normalised holds the resolved path without a trailing backslash, which is what
// gets created, recorded and registered.
folder_verdict check_folder_rule(const std::wstring& path, const std::wstring& windows_folder, size_t longest_name,
                                 std::wstring& normalised);

// The Start Menu group: one valid folder name other than "." and ".."; empty means no group.
bool is_valid_group(const std::wstring& group);

// The longest name the installation writes into its folder: the package's files (without the
// ",32" or ",64" that tells the bitness of an application file) and the undo record.
size_t longest_installed_name(const file_index& files);

// The rule on this system, with the package's file index, and the folder must not be an existing
// file. On folder_ok, path is replaced by its normalised form.
folder_verdict check_install_folder(const setup_context2& ctx, std::wstring& path);

// check_install_folder, or is_valid_group for the group; a refusal is logged at level 0 with the
// value and its reason.
[[nodiscard]] bool accept_install_folder(setup_context2& ctx, std::wstring& path);
[[nodiscard]] bool accept_install_group(setup_context2& ctx, const std::wstring& group);
