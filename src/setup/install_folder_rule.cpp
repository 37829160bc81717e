/*
 * Checks a candidate install folder purely as text, with no system calls. It parses the path,
 * refuses the long form, non-absolute paths, drive roots, the Windows folder or any folder inside
 * it, and folders too long for the names to be written. On success it returns the resolved form.
 * It also checks a group name and finds the longest name written into the folder.
 */
#include "setup/install_folder_rule.h"

#include <algorithm>

#include "platform/path.h"

namespace {

// The check at the end of check_folder_rule needs folder + "\" + name to stay below this: a
// 240-unit folder and a 19-unit name give 240+1+19 = 260, which is refused.
constexpr size_t path_limit = 260;  // MAX_PATH, the terminating NUL included
const wchar_t undo_record_name[] = L"uninstall.dat";

// Resolves and rebuilds a parsed absolute path: the form every comparison and the record use.
std::wstring normal_form(path_parts& parts)
{
    resolve_dot_components(parts.components);
    return format_path(parts, path_end::without_backslash);
}

bool is_same_or_inside(const std::wstring& path, const std::wstring& folder)
{
    // The prefix match alone would count "C:\Windows2" as inside "C:\Windows", so the next
    // character must be a backslash or the end. An empty folder never matches.
    return !folder.empty() && starts_with_ignoring_case(path, folder) &&
           (path.size() == folder.size() || path[folder.size()] == L'\\');
}

}  // namespace

folder_verdict check_folder_rule(const std::wstring& path, const std::wstring& windows_folder, size_t longest_name,
                                 std::wstring& normalised)
{
    normalised.clear();
    path_parts parts;
    const bool parsed = parse_path(path, parts);
    // Tested before the parse result, so a long-form path gets its own verdict whatever parse_path
    // returned.
    if (parts.prefix == path_prefix_long) return folder_long_form;
    if (!parsed || (parts.type != path_type_drive && parts.type != path_type_network)) return folder_not_full_path;
    std::wstring resolved = normal_form(parts);
    // A path that resolves to no components, such as "C:\a\..", is the root itself.
    if (parts.components.empty()) return folder_drive_root;
    path_parts windows;
    if (parse_path(windows_folder, windows) && is_same_or_inside(resolved, normal_form(windows)))
        return folder_in_windows;
    if (resolved.size() + 1 + longest_name >= path_limit) return folder_too_long;
    normalised = std::move(resolved);
    return folder_ok;
}

bool is_valid_group(const std::wstring& group)
{
    return group.empty() || (is_valid_name(group) && group != L"." && group != L"..");
}

size_t longest_installed_name(const file_index& files)
{
    // 13, the record's length without the terminating NUL.
    size_t longest = sizeof undo_record_name / sizeof undo_record_name[0] - 1;
    for (const file_index_entry& entry : files.entries) {
        const std::wstring& name = entry.name;
        if (name.empty() || name[0] == L'_') continue;  // the package's own entries stay in it
        size_t length = name.size();
        // Drops the bitness suffix: "valmox2.exe,64" counts as 11.
        if (length > 3 && name[length - 3] == L',') length -= 3;
        longest = std::max(longest, length);
    }
    return longest;
}
