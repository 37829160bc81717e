#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "log/api_error.h"
#include "platform/handles.h"

// Registry access of the whole program. view is added to every key opening: 0, or
// KEY_WOW64_64KEY (0x100) for the 64-bit view from a 32-bit process on 64-bit Windows. Failures
// of registry calls carry the code the call returned (they do not set the thread's last error).

// Reads a REG_SZ value as raw bytes. Another type is reported as "$CheckQueryValueType" with
// details "<type> <key> <name>".
[[nodiscard]] bool reg_query(HKEY root, const std::wstring& key, const std::wstring& name, uint32_t view,
                             std::vector<uint8_t>& bytes, api_error_cb* cb = nullptr);
// A REG_SZ value as text up to its first zero unit (a value stored without one reads whole). An
// odd byte count is reported as "$CheckQueryValueSize" with details "<size> <key> <name>".
[[nodiscard]] bool reg_get_string(HKEY root, const std::wstring& key, const std::wstring& name, std::wstring& text,
                                  uint32_t view, api_error_cb* cb = nullptr);
// Creates the key when missing and sets the value.
[[nodiscard]] bool reg_set_value(HKEY root, const std::wstring& key, const std::wstring& name, DWORD type,
                                 const void* data, DWORD size, uint32_t view, api_error_cb* cb = nullptr);
// REG_SZ, two bytes per unit, written without a terminating zero unit.
[[nodiscard]] bool reg_set_string(HKEY root, const std::wstring& key, const std::wstring& name,
                                  const std::wstring& text, uint32_t view, api_error_cb* cb = nullptr);
// Creates the key when missing, or opens it, with the given access; created tells which. Reports
// "RegCreateKeyEx" with the key.
[[nodiscard]] bool reg_create_key(HKEY root, const std::wstring& key, REGSAM access, uint32_t view, unique_hkey& opened,
                                  bool& created, api_error_cb* cb = nullptr);
// Whether the key exists (can be opened for query). Nothing is reported.
[[nodiscard]] bool reg_key_exists(HKEY root, const std::wstring& key, uint32_t view);
// Deletes a key that has no subkeys, with its values, in the given view (RegDeleteKeyExW, which
// Windows XP lacks: there RegDeleteKeyW, whose single view is the only one). Nothing is reported.
[[nodiscard]] bool reg_delete_key(HKEY root, const std::wstring& key, uint32_t view);
// The names of the key's direct subkeys; false when the key cannot be opened or listed. Nothing
// is reported.
[[nodiscard]] bool reg_subkey_names(HKEY root, const std::wstring& key, uint32_t view, std::vector<std::wstring>& names);

// Deletes one value of the key; a value that is not there counts as deleted. Reports
// "RegOpenKeyEx" or "RegDeleteValue" with the key and the value's name.
[[nodiscard]] bool reg_delete_value(HKEY root, const std::wstring& key, const std::wstring& name, uint32_t view,
                                    api_error_cb* cb = nullptr);

// One value of a key as stored: name, type and bytes.
struct registry_value {
    std::wstring name;
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;
};
// Every value of the key (the default value under an empty name); false when the key cannot be
// opened or listed. Nothing is reported.
[[nodiscard]] bool reg_read_values(HKEY root, const std::wstring& key, uint32_t view,
                                   std::vector<registry_value>& values);
// Makes the key hold exactly these values again: values not among them are removed. Subkeys are
// left alone. Nothing is reported.
[[nodiscard]] bool reg_restore_values(HKEY root, const std::wstring& key, uint32_t view,
                                      const std::vector<registry_value>& values);
// The key's last-write time. Nothing is reported.
[[nodiscard]] bool reg_get_key_time(HKEY root, const std::wstring& key, FILETIME& time, uint32_t view);
// Sets the last-write time of an open key (opened with KEY_SET_VALUE) through the native key
// call; false when the system lacks it or refuses. Nothing is reported.
[[nodiscard]] bool reg_set_key_time(HKEY key, const FILETIME& time);
