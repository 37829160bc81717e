#pragma once
// The registry keys that writing a key would create: those of its ancestors that do not exist,
// farthest first, and the key itself when it does not exist. An installation records exactly
// these, so that its removal gives back the registry it found.
#include <windows.h>

#include <string>
#include <vector>

inline std::vector<std::wstring> missing_keys(HKEY root, const std::wstring& key, REGSAM view)
{
    std::vector<std::wstring> missing;
    for (size_t end = key.size(); end != std::wstring::npos && end > 0; end = key.rfind(L'\\', end - 1)) {
        const std::wstring path = key.substr(0, end);
        HKEY opened = nullptr;
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE | view, &opened) == ERROR_SUCCESS) {
            RegCloseKey(opened);
            break;
        }
        missing.insert(missing.begin(), path);
    }
    return missing;
}
