#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "log/api_error.h"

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
// The key's last-write time. Nothing is reported.
[[nodiscard]] bool reg_get_key_time(HKEY root, const std::wstring& key, FILETIME& time, uint32_t view);
// Sets the last-write time of an open key (opened with KEY_SET_VALUE) through the native key
// call; false when the system lacks it or refuses. Nothing is reported.
[[nodiscard]] bool reg_set_key_time(HKEY key, const FILETIME& time);
