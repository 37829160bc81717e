/*
 * Decides for each line of an undo record whether the uninstaller may act on it, and turns
 * accepted paths into their resolved form. resolve is the shared first step for paths. The line
 * checks then hold its result against a record_scope built around the folder that
 * check_install_folder answered, and check_record runs them over the record's folder, file and key
 * lists. first_link_on_the_way is asked separately, per item, while removing.
 */
#include "uninstall/record_check.h"

#include "platform/path.h"

namespace {

bool is_slash(wchar_t unit)
{
    return unit == L'\\' || unit == L'/';
}

// Resolves an absolute path, or says why it is not one the uninstaller acts on.
record_refusal resolve(const std::wstring& path, path_parts& parts)
{
    if (path.empty())
        return record_refusal::empty;
    if (resolve_absolute_path(path, parts))
        return parts.components.empty() ? record_refusal::root : record_refusal::none;
    // Only a path that did not resolve gets here, and these tests just pick the reason. Each slash
    // position accepts either slash.
    if (path.size() >= 4 && is_slash(path[0]) && is_slash(path[1]) && (path[2] == L'?' || path[2] == L'.') &&
        is_slash(path[3]))
        return record_refusal::long_form;
    // Example: "C:" and "C:name" land here, while "C:\name" would have resolved above.
    if (path.size() >= 2 && path[1] == L':' && (path.size() == 2 || !is_slash(path[2])))
        return record_refusal::not_absolute;  // "C:name": relative to that drive's current folder
    path_parts written;
    if (parse_path(path, written) && (written.type == path_type_relative || written.type == path_type_rooted))
        return record_refusal::not_absolute;
    return record_refusal::invalid;
}

bool same_name(std::wstring_view a, std::wstring_view b)
{
    // Equal lengths plus a case-blind prefix match amount to whole-name equality ignoring case.
    return a.size() == b.size() && starts_with_ignoring_case(a, b);
}

// True when path lies in one of the Start Menu's "Programs" folders, depth names below it.
bool in_programs_folder(const path_parts& path, const record_scope& scope, size_t depth)
{
    for (const std::wstring& folder : scope.programs_folders) {
        path_parts programs;
        // The exact component count fixes the depth: depth 1 is a group folder directly under
        // Programs, and depth 2 is an item directly inside such a group. A Programs folder that
        // fails to resolve or is a root is skipped.
        if (resolve_absolute_path(folder, programs) && !programs.components.empty() &&
            path.components.size() == programs.components.size() + depth && path_within(path, programs))
            return true;
    }
    return false;
}

// The installation folder as check_install_folder left it; a scope without one holds nothing.
bool install_folder_of(const record_scope& scope, path_parts& install)
{
    return resolve_absolute_path(scope.install_dir, install) && !install.components.empty();
}

}  // namespace

const char* refusal_reason(record_refusal refusal)
{
    switch (refusal) {
    case record_refusal::none:
        return "accepted";
    case record_refusal::empty:
        return "it names nothing";
    case record_refusal::not_absolute:
        return "not an absolute path";
    case record_refusal::long_form:
        return "a path in the \\\\?\\ or \\\\.\\ form";
    case record_refusal::invalid:
        return "not a valid path";
    case record_refusal::root:
        return "a drive or share root";
    case record_refusal::outside:
        return "outside the installation folder and its Start Menu group";
    case record_refusal::foreign_key:
        return "not a registry key of Valmox 2";
    case record_refusal::through_link:
        return "its way passes through a junction or symbolic link";
    }
    return "?";
}

record_refusal check_install_folder(const std::wstring& folder, std::wstring& resolved)
{
    // Cleared first, so a refused folder leaves resolved empty.
    resolved.clear();
    path_parts parts;
    const record_refusal refusal = resolve(folder, parts);
    if (refusal == record_refusal::none)
        resolved = format_path(parts, path_end::with_backslash);
    return refusal;
}

record_refusal check_file_line(const std::wstring& path, const record_scope& scope, std::wstring& resolved)
{
    resolved.clear();
    path_parts parts, install;
    const record_refusal refusal = resolve(path, parts);
    if (refusal != record_refusal::none)
        return refusal;
    const bool in_install_folder = install_folder_of(scope, install) &&
                                   parts.components.size() > install.components.size() && path_within(parts, install);
    // Outside the installation folder, a file passes only as the named shortcut directly inside a
    // Programs group, matched ignoring case.
    const bool shortcut = in_programs_folder(parts, scope, 2) && same_name(parts.components.back(), scope.shortcut_name);
    if (!in_install_folder && !shortcut)
        return record_refusal::outside;
    resolved = format_path(parts);
    return record_refusal::none;
}

record_refusal check_folder_line(const std::wstring& path, const record_scope& scope, std::wstring& resolved)
{
    resolved.clear();
    path_parts parts, install;
    const record_refusal refusal = resolve(path, parts);
    if (refusal != record_refusal::none)
        return refusal;
    // The folders above the installation folder are the ones the install had to create for it;
    // they go only when empty.
    const bool has_install = install_folder_of(scope, install);
    // Both directions: folders inside the installation folder, and the folders that contain it.
    // Roots never get here, since resolve refused them.
    const bool inside_or_above = has_install && (path_within(parts, install) || path_within(install, parts));
    if (!inside_or_above && !in_programs_folder(parts, scope, 1))
        return record_refusal::outside;
    resolved = format_path(parts);
    return record_refusal::none;
}

record_refusal check_key_line(const std::wstring& key, const record_scope& scope)
{
    if (key.empty())
        return record_refusal::empty;
    // A key above one of the product's is one the install had to create for it, taken as written:
    // a leading, doubled or trailing backslash names no key of the list.
    for (const std::wstring& own : scope.own_keys) {
        if (same_name(key, own) ||
            (own.size() > key.size() && own[key.size()] == L'\\' && starts_with_ignoring_case(own, key)))
            return record_refusal::none;
    }
    return record_refusal::foreign_key;
}

checked_record check_record(const undo_lists& record, const record_scope& scope)
{
    checked_record checked;
    std::wstring resolved;
    // resolved is reused across lines, and each check clears it first. Accepted lines go in
    // resolved form, refused ones keep the text as written, and each list keeps its order.
    for (const std::wstring& folder : record.d) {
        const record_refusal refusal = check_folder_line(folder, scope, resolved);
        if (refusal == record_refusal::none)
            checked.accepted.d.push_back(resolved);
        else
            checked.refused.push_back({'d', folder, refusal});
    }
    for (const std::wstring& file : record.f) {
        const record_refusal refusal = check_file_line(file, scope, resolved);
        if (refusal == record_refusal::none)
            checked.accepted.f.push_back(resolved);
        else
            checked.refused.push_back({'f', file, refusal});
    }
    // Both tags get the same check; the tag only picks the list and is kept on refused lines.
    for (char tag : {'k', 'K'}) {
        for (const std::wstring& key : tag == 'k' ? record.k : record.K) {
            const record_refusal refusal = check_key_line(key, scope);
            if (refusal == record_refusal::none)
                (tag == 'k' ? checked.accepted.k : checked.accepted.K).push_back(key);
            else
                checked.refused.push_back({tag, key, refusal});
        }
    }
    return checked;
}

std::wstring first_link_on_the_way(const std::wstring& install_dir, const std::wstring& path, bool path_is_folder,
                                   folder_probe& probe)
{
    path_parts install, item;
    // Unless the path resolves inside the installation folder, nothing is asked and the empty
    // answer means no link.
    if (!resolve_absolute_path(install_dir, install) || install.components.empty() ||
        !resolve_absolute_path(path, item) || !path_within(item, install))
        return std::wstring();
    // A file's own name is no folder of its way.
    const size_t deepest = item.components.size() - (path_is_folder ? 0 : 1);
    path_parts way = item;
    for (size_t depth = install.components.size(); depth <= deepest; ++depth) {
        way.components.assign(item.components.begin(), item.components.begin() + static_cast<std::ptrdiff_t>(depth));
        std::wstring folder = format_path(way, path_end::without_backslash);
        if (probe.is_link(folder))
            return folder;
    }
    return std::wstring();
}
