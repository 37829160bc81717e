#pragma once
// Which lines of the undo record the uninstaller may act on. The record lies in the installation
// folder, and that folder is not always an administrator's alone: an installation for everyone in
// a folder of the drive's root inherits the root's rights, so a standard user can edit the record
// that an administrator's removal then follows. Every line is therefore held against what an
// installation can have made before anything is removed: files and folders in the installation
// folder, the folders above it (removed only when empty), the Start Menu group with its shortcut,
// and the product's own registry keys with the keys above them. No Windows header: the rules are
// tested natively too.
#include <cstddef>
#include <string>
#include <vector>

#include "setup/undo_lists.h"

// No installation writes a record near this size; a larger one is not the setup's and is refused
// whole.
constexpr size_t max_record_bytes = 1024 * 1024;

enum class record_refusal {
    none,
    empty,         // no path, or one that was not valid UTF-8
    not_absolute,  // relative, rooted or drive-relative: never resolved against the current folder
    long_form,     // "\\?\" or "\\.\": the system takes it as written, past every check
    invalid,       // a name no file system allows, or a form the uninstaller does not know
    root,          // a drive or share root
    outside,       // neither in the installation folder, nor above it, nor the Start Menu group
    foreign_key,   // neither one of the product's keys nor a key above one
    through_link,  // a folder on its way in the installation folder is a junction or symbolic link
};

// The reason as the log gives it, such as "outside the installation folder".
const char* refusal_reason(record_refusal refusal);

struct record_scope {
    std::wstring install_dir;                    // as check_install_folder answers it
    std::vector<std::wstring> programs_folders;  // the user's and everyone's Start Menu "Programs"
    std::vector<std::wstring> own_keys;          // the product's keys, as subkey paths
    std::wstring shortcut_name;                  // the product's shortcut in its group
};

struct refused_line {
    char tag = 0;       // 'd', 'f', 'k' or 'K'
    std::wstring text;  // the path or key as the record has it
    record_refusal reason = record_refusal::none;
};

struct checked_record {
    undo_lists accepted;  // resolved paths, in the record's order
    std::vector<refused_line> refused;
};

// The folder the removal works in, absolute and resolved, with its backslash. A drive or share
// root is refused: every path would lie in it.
record_refusal check_install_folder(const std::wstring& folder, std::wstring& resolved);

// One line each; resolved receives the path to act on (keys are taken as written).
record_refusal check_file_line(const std::wstring& path, const record_scope& scope, std::wstring& resolved);
record_refusal check_folder_line(const std::wstring& path, const record_scope& scope, std::wstring& resolved);
record_refusal check_key_line(const std::wstring& key, const record_scope& scope);

checked_record check_record(const undo_lists& record, const record_scope& scope);

// A user who may write the installation folder may also make a folder in it a junction or a
// symbolic link to any other folder, and list "f: <install>\link\file": the line passes every
// check above, and the system would follow the link to the file it points at. Before anything
// inside the installation folder is removed, each folder on its way is asked whether it is such a
// link (a reparse point); the probe may keep each folder it passed open, so that it cannot be
// swapped for a link before the removal goes through it.
class folder_probe {
public:
    virtual bool is_link(const std::wstring& folder) = 0;

protected:
    ~folder_probe() = default;
};

// Asks probe about the folders from the installation folder down to path, in that order: the
// installation folder itself first, then each folder below it on the way, and path itself when
// it is a folder (a file that is a link is deleted as the link itself). Answers the first folder
// that is a link, without a trailing backslash, or an empty text when none is. install_dir and
// path as check_install_folder and check_record answer them; a path outside the installation
// folder passes none of its folders and asks nothing.
std::wstring first_link_on_the_way(const std::wstring& install_dir, const std::wstring& path, bool path_is_folder,
                                   folder_probe& probe);
