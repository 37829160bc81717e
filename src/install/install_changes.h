#pragma once
// What an installation changed beyond the undo lists, for its rollback: files kept aside, the
// folders made for the configuration template, the registry keys it wrote into with what they
// held before, and the rights the install folder had when it was there before.
#include <windows.h>

#include <string>
#include <vector>

#include "setup/kept_files.h"
#include "platform/folder_rights.h"
#include "platform/registry.h"

// A key the installation writes into: a key that was there keeps its values through a rollback
// (they are put back), a key that was not is deleted again, with the parent keys that writing it
// created.
struct key_guard {
    HKEY root = nullptr;
    std::wstring key;
    bool existed = false;
    std::vector<registry_value> values;
    std::vector<std::wstring> missing_parents;  // nearest first
};

struct install_changes {
    kept_files kept;
    std::vector<std::wstring> template_folders;
    std::vector<key_guard> keys;
    // Empty when the installation made the folder (it goes again) or left its rights alone.
    unique_local folder_before;

    // Notes the key's state before the first write into it; later calls for it change nothing.
    void guard_key(HKEY root, const std::wstring& key, uint32_t view);
    const key_guard* guard_of(HKEY root, const std::wstring& key) const;
};
