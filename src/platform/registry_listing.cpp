// Listing subkeys and deleting single values: only the uninstaller needs them, and a file of their
// own keeps their system imports out of every program that links the registry wrappers alone.
#include "platform/registry.h"

bool reg_subkey_names(HKEY root, const std::wstring& key, uint32_t view, std::vector<std::wstring>& names)
{
    names.clear();
    unique_hkey opened;
    // KEY_QUERY_VALUE is needed for the RegQueryInfoKeyW call below.
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | view, opened.put()) !=
        ERROR_SUCCESS)
        return false;
    DWORD count = 0, longest = 0;
    // Answers the subkey count and the longest subkey name in units, without its terminator; one
    // unit more is added below for it.
    if (RegQueryInfoKeyW(opened.get(), nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    std::vector<wchar_t> name(longest + 1);
    for (DWORD index = 0; index < count; ++index) {
        // Reset on each pass, because RegEnumKeyExW overwrites it with the length written,
        // terminator excluded.
        DWORD units = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(opened.get(), index, name.data(), &units, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            return false;
        names.emplace_back(name.data(), units);
    }
    return true;
}

bool reg_delete_value(HKEY root, const std::wstring& key, const std::wstring& name, uint32_t view, api_error_cb* cb)
{
    unique_hkey opened;
    LONG status = RegOpenKeyExW(root, key.c_str(), 0, KEY_SET_VALUE | view, opened.put());
    if (status != ERROR_SUCCESS) {
        VX_REPORT(cb, "RegOpenKeyEx", static_cast<unsigned long>(status), key);
        return false;
    }
    status = RegDeleteValueW(opened.get(), name.c_str());
    // ERROR_FILE_NOT_FOUND means the value is not there, which counts as deleted; a missing key
    // still fails at the open above.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        VX_REPORT(cb, "RegDeleteValue", static_cast<unsigned long>(status), key, name);
        return false;
    }
    return true;
}
