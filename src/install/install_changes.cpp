/*
 * Records the state of each registry key before the installation first writes into it, once per
 * key, matched case-insensitively by root and path, for the rollback.
 */
#include "install/install_changes.h"

void install_changes::guard_key(HKEY root, const std::wstring& key, uint32_t view)
{
    if (guard_of(root, key))
        return;
    key_guard guard;
    guard.root = root;
    guard.key = key;
    guard.existed = reg_read_values(root, key, view, guard.values);
    // For a key that is missing only: walks up its path and collects each absent parent, nearest
    // first, until one exists. For A\B\C with only A present, this gives A\B.
    for (size_t end = key.rfind(L'\\'); !guard.existed && end != std::wstring::npos && end > 0;
         end = key.rfind(L'\\', end - 1)) {
        const std::wstring parent = key.substr(0, end);
        if (reg_key_exists(root, parent, view))
            break;
        guard.missing_parents.push_back(parent);
    }
    keys.push_back(std::move(guard));
}

const key_guard* install_changes::guard_of(HKEY root, const std::wstring& key) const
{
    for (const key_guard& guard : keys) {
        if (guard.root == root && _wcsicmp(guard.key.c_str(), key.c_str()) == 0)
            return &guard;
    }
    return nullptr;
}
