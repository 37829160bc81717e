#include "uninstall/removal.h"

#include <algorithm>
#include <vector>

#include "log/utf8.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/long_path.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "setup/product.h"
#include "setup/uninstall_registration.h"
#include "uninstall/record_check.h"

namespace {

// The values the setup writes into each key it records. Any other value in a recorded key was put
// there by someone else (the application's own settings, another program) and keeps the key.
struct written_values {
    const wchar_t* key;
    std::vector<std::wstring> names;
};

const std::vector<written_values>& values_the_setup_writes()
{
    static const std::vector<written_values> table = {
        {product::uninstall_key,
         {L"InstallLocation", L"DisplayName", L"DisplayIcon", L"DisplayVersion", L"UninstallString", L"NoModify",
          L"NoRepair", L"Publisher"}},
        {product::settings_key, {L"EulaAccepted"}},
        {file_class_key, {L""}},
    };
    return table;
}

bool same_text_ignoring_case(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && _wcsicmp(a.c_str(), b.c_str()) == 0;
}

bool is_written_by_setup(const std::wstring& key, const std::wstring& value)
{
    for (const written_values& entry : values_the_setup_writes()) {
        if (!same_text_ignoring_case(key, entry.key))
            continue;
        for (const std::wstring& name : entry.names) {
            if (same_text_ignoring_case(name, value))
                return true;
        }
    }
    return false;
}

std::string joined(const std::vector<std::wstring>& names)
{
    std::string text;
    for (const std::wstring& name : names)
        text += (text.empty() ? "\"" : ", \"") + to_utf8(name) + "\"";
    return text;
}

// Each folder on the way is opened as itself, never as what it points to, and stays open without
// sharing the right to delete it: until the item is removed, nobody can rename the folder away and
// put a link in its place (a folder that holds the item cannot be made a link where it stands);
// Wine does not keep to this sharing rule for folders. The attributes are read by name as well:
// Wine gives the reparse flag of a host link to the name, not to the handle.
class held_way : public folder_probe {
public:
    bool is_link(const std::wstring& folder) override
    {
        unique_hfile held(lp_CreateFileW(folder, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                         nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        DWORD attributes = held && GetFileInformationByHandle(held.get(), &info) ? info.dwFileAttributes : 0;
        DWORD by_name = 0;
        if (get_attributes(folder, by_name))
            attributes |= by_name;
        held_.push_back(std::move(held));
        return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    }

    // A folder is removed by name, which the held handle would refuse.
    void let_go_of_last()
    {
        if (!held_.empty())
            held_.pop_back();
    }

private:
    std::vector<unique_hfile> held_;
};

class remover {
public:
    remover(const removal_place& place, logger& log, api_error_cb* cb) : place_(place), log_(log), cb_(cb) {}

    void remove_file(const std::wstring& path)
    {
        held_way way;
        if (refused_through_link('f', path, false, way))
            return;
        DWORD attributes = 0;
        if (!get_attributes(path, attributes)) {
            log_.write(3, "Already gone: %s\n", to_utf8(path).c_str());
            return;
        }
        const bool self = same_text_ignoring_case(path, place_.running_self);
        if (self && move_self_aside())
            return;
        if (delete_file(path, self ? nullptr : cb_)) {
            log_.write(3, "Removed file %s\n", to_utf8(path).c_str());
            ++counts_.removed;
            return;
        }
        if (self && leave_self_to_restart())
            return;
        log_.write(0, "Could not remove file %s\n", to_utf8(path).c_str());
        ++counts_.failed;
    }

    void remove_key(HKEY root, const std::wstring& key)
    {
        const char* root_name = root == HKEY_LOCAL_MACHINE ? "HKLM" : "HKCU";
        std::vector<registry_value> values;
        if (!reg_read_values(root, key, place_.registry_view, values)) {
            log_.write(3, "Already gone: %s\\%s\n", root_name, to_utf8(key).c_str());
            return;
        }
        std::vector<std::wstring> subkeys, foreign;
        (void)reg_subkey_names(root, key, place_.registry_view, subkeys);
        for (const registry_value& value : values) {
            if (!is_written_by_setup(key, value.name))
                foreign.push_back(value.name);
        }
        if (subkeys.empty() && foreign.empty()) {
            if (reg_delete_key(root, key, place_.registry_view)) {
                log_.write(3, "Removed key %s\\%s\n", root_name, to_utf8(key).c_str());
                ++counts_.removed;
            } else {
                VX_REPORT(cb_, "RegDeleteKey", no_error_code, key);
                ++counts_.failed;
            }
            return;
        }
        // The key stays for what others keep in it; only the setup's own values leave.
        for (const registry_value& value : values) {
            if (is_written_by_setup(key, value.name) && !reg_delete_value(root, key, value.name, place_.registry_view, cb_))
                ++counts_.failed;
        }
        if (!subkeys.empty())
            log_.write(2, "Kept key %s\\%s: it still holds subkeys: %s\n", root_name,
                       to_utf8(key).c_str(), joined(subkeys).c_str());
        if (!foreign.empty())
            log_.write(2, "Kept key %s\\%s: it holds values the setup did not write: %s\n", root_name,
                       to_utf8(key).c_str(), joined(foreign).c_str());
        ++counts_.stayed;
    }

    void remove_folder_if_empty(const std::wstring& folder)
    {
        // A folder is listed twice (once created, once as the step's own record): it is handled once.
        std::wstring key = folder;
        std::transform(key.begin(), key.end(), key.begin(), [](wchar_t c) { return simple_lower(c); });
        if (std::find(handled_.begin(), handled_.end(), key) != handled_.end())
            return;
        handled_.push_back(key);
        held_way way;
        if (refused_through_link('d', folder, true, way))
            return;
        way.let_go_of_last();
        if (!is_folder(folder)) {
            log_.write(3, "Already gone: %s\n", to_utf8(folder).c_str());
            return;
        }
        const std::vector<std::wstring> entries = entries_of(folder);
        if (holds_only_self_left_to_restart(folder, entries)) {
            if (MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
                log_.write(2, "Folder %s goes at the next start of the system\n", to_utf8(folder).c_str());
                ++counts_.removed;
            } else {
                VX_REPORT(cb_, "MoveFileEx", GetLastError(), folder);
                ++counts_.failed;
            }
            return;
        }
        if (entries.empty()) {
            if (remove_folder(folder)) {
                log_.write(3, "Removed folder %s\n", to_utf8(folder).c_str());
                ++counts_.removed;
            } else {
                VX_REPORT(cb_, "RemoveDirectory", GetLastError(), folder);
                ++counts_.failed;
            }
            return;
        }
        log_.write(2, "Kept folder %s: it holds what the setup did not put there: %s\n", to_utf8(folder).c_str(),
                   joined(entries).c_str());
        ++counts_.stayed;
    }

    const removal_counts& counts() const { return counts_; }

private:
    bool refused_through_link(char tag, const std::wstring& path, bool folder, held_way& way)
    {
        const std::wstring link = first_link_on_the_way(place_.install_dir, path, folder, way);
        if (link.empty())
            return false;
        log_.write(0, "Refused \"%c: %s\": %s (%s)\n", tag, to_utf8(path).c_str(),
                   refusal_reason(record_refusal::through_link), to_utf8(link).c_str());
        ++counts_.refused;
        return true;
    }

    // The started uninstaller waits for this copy and so still runs from the install folder:
    // Windows deletes no running image but lets it be renamed, and a rename within the volume
    // takes it out of the folder at once. It is deleted at the next start of the system.
    bool move_self_aside()
    {
        if (place_.aside_path.empty() || !lp_MoveFileExW(place_.running_self, place_.aside_path, MOVEFILE_REPLACE_EXISTING))
            return false;
        log_.write(3, "Moved the running uninstaller aside to %s\n", to_utf8(place_.aside_path).c_str());
        if (!lp_DeleteFileW(place_.aside_path) &&
            !MoveFileExW(place_.aside_path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
            log_.write(3, "%s stays until it is deleted by hand\n", to_utf8(place_.aside_path).c_str());
        ++counts_.removed;
        return true;
    }

    // When the temporary folder lies on another volume, the rename cannot take the running
    // uninstaller out: the system deletes it, and then its folder, at its next start.
    bool leave_self_to_restart()
    {
        if (!MoveFileExW(place_.running_self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
            return false;
        log_.write(2, "%s goes at the next start of the system\n", to_utf8(place_.running_self).c_str());
        self_left_to_restart_ = true;
        ++counts_.removed;
        return true;
    }

    bool holds_only_self_left_to_restart(const std::wstring& folder, const std::vector<std::wstring>& entries) const
    {
        return self_left_to_restart_ && entries.size() == 1 &&
               same_text_ignoring_case(with_backslash(folder) + entries[0], place_.running_self);
    }

    std::vector<std::wstring> entries_of(const std::wstring& folder) const
    {
        std::vector<std::wstring> entries;
        WIN32_FIND_DATAW data;
        unique_hfind find(lp_FindFirstFileW(with_backslash(folder) + L"*", &data));
        if (!find)
            return entries;
        do {
            const std::wstring name = data.cFileName;
            if (name != L"." && name != L"..")
                entries.push_back(name);
        } while (FindNextFileW(find.get(), &data));
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    const removal_place& place_;
    logger& log_;
    api_error_cb* cb_;
    removal_counts counts_;
    std::vector<std::wstring> handled_;  // folders, lower case
    bool self_left_to_restart_ = false;
};

}  // namespace

removal_counts remove_recorded(const undo_lists& record, const removal_place& place, logger& log, api_error_cb* cb)
{
    // The record and the uninstaller lie in the folder a link leads to, which is not the folder the
    // installation made: whoever made the link chose the record, and none of its lines can be
    // trusted to describe this installation, keys and Start Menu entries included.
    std::wstring link;
    {
        held_way way;  // let go at once: the folder itself is removed last
        link = first_link_on_the_way(place.install_dir, place.install_dir, true, way);
    }
    if (!link.empty()) {
        log.write(0, "Refused the installation folder %s: it is a junction or symbolic link; nothing is removed\n",
                  to_utf8(link).c_str());
        removal_counts refused;
        refused.refused = 1;
        return refused;
    }
    remover r(place, log, cb);
    for (auto file = record.f.rbegin(); file != record.f.rend(); ++file)
        r.remove_file(*file);
    for (auto key = record.K.rbegin(); key != record.K.rend(); ++key)
        r.remove_key(HKEY_LOCAL_MACHINE, *key);
    for (auto key = record.k.rbegin(); key != record.k.rend(); ++key)
        r.remove_key(HKEY_CURRENT_USER, *key);
    for (auto folder = record.d.rbegin(); folder != record.d.rend(); ++folder)
        r.remove_folder_if_empty(*folder);
    return r.counts();
}
