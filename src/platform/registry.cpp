#include "platform/registry.h"

#include "platform/entry_points.h"
#include "platform/handles.h"

namespace {

constexpr int key_write_time_information = 0;  // KEY_SET_INFORMATION_CLASS

}  // namespace

bool reg_query(HKEY root, const std::wstring& key, const std::wstring& name, uint32_t view,
               std::vector<uint8_t>& bytes, api_error_cb* cb)
{
    bytes.clear();
    unique_hkey opened;
    LONG status = RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, opened.put());
    if (status != ERROR_SUCCESS) {
        VX_REPORT(cb, "RegOpenKeyEx", static_cast<unsigned long>(status), key);
        return false;
    }
    DWORD type = 0;
    DWORD size = 0;
    status = RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type, nullptr, &size);
    if (status != ERROR_SUCCESS) {
        VX_REPORT(cb, "RegQueryValueEx", static_cast<unsigned long>(status), key, name);
        return false;
    }
    if (type != REG_SZ) {
        if (cb)
            cb->report_check("$CheckQueryValueType", type, key, name);
        return false;
    }
    bytes.resize(size);
    // The value may have changed since its size was read; such a read fails without a report.
    DWORD read = size;
    status = RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type, bytes.data(), &read);
    if (status != ERROR_SUCCESS || type != REG_SZ || read > size) {
        bytes.clear();
        return false;
    }
    bytes.resize(read);
    return true;
}

bool reg_get_string(HKEY root, const std::wstring& key, const std::wstring& name, std::wstring& text,
                    uint32_t view, api_error_cb* cb)
{
    text.clear();
    std::vector<uint8_t> bytes;
    if (!reg_query(root, key, name, view, bytes, cb))
        return false;
    if (bytes.size() % 2 != 0) {
        if (cb)
            cb->report_check("$CheckQueryValueSize", static_cast<unsigned long>(bytes.size()), key, name);
        return false;
    }
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const wchar_t unit = static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0)
            break;
        text += unit;
    }
    return true;
}

bool reg_set_value(HKEY root, const std::wstring& key, const std::wstring& name, DWORD type, const void* data,
                   DWORD size, uint32_t view, api_error_cb* cb)
{
    unique_hkey opened;
    LONG status = RegCreateKeyExW(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE | view,
                                  nullptr, opened.put(), nullptr);
    if (status != ERROR_SUCCESS) {
        VX_REPORT(cb, "RegCreateKeyEx", static_cast<unsigned long>(status), key);
        return false;
    }
    status = RegSetValueExW(opened.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    if (status != ERROR_SUCCESS) {
        VX_REPORT(cb, "RegSetValueEx", static_cast<unsigned long>(status), key);
        return false;
    }
    return true;
}

bool reg_set_string(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& text,
                    uint32_t view, api_error_cb* cb)
{
    // wchar_t is the 16-bit UTF-16 unit on Windows, so the string's storage is the value's bytes.
    const DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    return reg_set_value(root, key, name, REG_SZ, text.data(), size, view, cb);
}

bool reg_get_key_time(HKEY root, const std::wstring& key, FILETIME& time, uint32_t view)
{
    time = FILETIME{};
    unique_hkey opened;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, opened.put()) != ERROR_SUCCESS)
        return false;
    return RegQueryInfoKeyW(opened.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, &time) == ERROR_SUCCESS;
}

bool reg_set_key_time(HKEY key, const FILETIME& time)
{
    resolve_entry_points();
    const auto set_information = system_entry_points().NtSetInformationKey;
    if (!set_information)
        return false;
    LARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = static_cast<LONG>(time.dwHighDateTime);
    return set_information(key, key_write_time_information, &value, sizeof(value)) == 0;
}
