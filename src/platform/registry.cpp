/*
 * Wraps the Win32 registry calls; each opens its key with view added to the access mask, and
 * unique_hkey closes it on return. Strings are read through reg_query, which asks for a value's
 * type and size and then its bytes, and reg_get_string turns those bytes into text; writes go
 * through reg_set_value. reg_read_values takes a snapshot of a key's values that
 * reg_restore_values writes back. Key deletion and the last-write time use entry points looked up
 * at run time, so resolve_entry_points is called before each of them.
 */
#include "platform/registry.h"

#include "platform/entry_points.h"
#include "platform/handles.h"

namespace {

constexpr int key_write_time_information = 0;  // KEY_SET_INFORMATION_CLASS

}  // namespace

bool reg_query(HKEY root, const std::wstring& key, const std::wstring& name, uint32_t view,
               std::vector<uint8_t>& bytes, api_error_cb* cb)
{
    // Cleared first, so every failure path leaves bytes empty.
    bytes.clear();
    unique_hkey opened;
    LONG status = RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, opened.put());
    if (status != ERROR_SUCCESS) {
        VX_REPORT(cb, "RegOpenKeyEx", static_cast<unsigned long>(status), key);
        return false;
    }
    DWORD type = 0;
    DWORD size = 0;
    // With no data buffer the call only answers the type and the size in bytes.
    status = RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type, nullptr, &size);
    if (status != ERROR_SUCCESS) {
        VX_REPORT(cb, "RegQueryValueEx", static_cast<unsigned long>(status), key, name);
        return false;
    }
    // Checked before allocating, so a value of another type is never read.
    if (type != REG_SZ) {
        if (cb)
            cb->report_check("$CheckQueryValueType", type, key, name);
        return false;
    }
    // The size is in bytes and includes any terminating zero the writer stored.
    bytes.resize(size);
    // The value may have changed since its size was read; such a read fails without a report.
    DWORD read = size;
    status = RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type, bytes.data(), &read);
    // A value that changed type or grew since the first query ends here without a report; bytes is
    // emptied to keep the failure rule.
    if (status != ERROR_SUCCESS || type != REG_SZ || read > size) {
        bytes.clear();
        return false;
    }
    // Trimmed to the count actually read, which can be smaller than the first answer.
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
    // An odd count cannot be whole UTF-16 units.
    if (bytes.size() % 2 != 0) {
        if (cb)
            cb->report_check("$CheckQueryValueSize", static_cast<unsigned long>(bytes.size()), key, name);
        return false;
    }
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Low byte first. Example: bytes 0x41 0x00 give unit 0x0041.
        const wchar_t unit = static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
        // Everything from the first zero unit on is left out; a value with no zero unit reads to
        // its end.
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
    // The key is created when missing; size is passed on as bytes.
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

bool reg_create_key(HKEY root, const std::wstring& key, REGSAM access, uint32_t view, unique_hkey& opened,
                    bool& created, api_error_cb* cb)
{
    created = false;
    DWORD disposition = 0;
    const LONG status = RegCreateKeyExW(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access | view, nullptr,
                                        opened.put(), &disposition);
    if (status != ERROR_SUCCESS) {
        VX_REPORT(cb, "RegCreateKeyEx", static_cast<unsigned long>(status), key);
        return false;
    }
    // An existing key that was opened leaves created false; either way the caller now owns opened.
    created = disposition == REG_CREATED_NEW_KEY;
    return true;
}

bool reg_key_exists(HKEY root, const std::wstring& key, uint32_t view)
{
    unique_hkey opened;
    // Any failure, access denied included, reads as absent.
    return RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, opened.put()) == ERROR_SUCCESS;
}

bool reg_delete_key(HKEY root, const std::wstring& key, uint32_t view)
{
    resolve_entry_points();
    const auto delete_ex = system_entry_points().RegDeleteKeyExW;
    // View 0 needs only the plain call; with a view but no RegDeleteKeyExW, RegDeleteKeyW is used
    // instead.
    if (view != 0 && delete_ex)
        return delete_ex(root, key.c_str(), view, 0) == ERROR_SUCCESS;
    return RegDeleteKeyW(root, key.c_str()) == ERROR_SUCCESS;
}

bool reg_read_values(HKEY root, const std::wstring& key, uint32_t view, std::vector<registry_value>& values)
{
    values.clear();
    unique_hkey opened;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, opened.put()) != ERROR_SUCCESS)
        return false;
    DWORD count = 0, longest_name = 0, longest_data = 0;
    // One query answers the count, the longest name in units without its terminator and the
    // longest data in bytes, so one buffer of each size fits every value.
    if (RegQueryInfoKeyW(opened.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longest_name,
                         &longest_data, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    // One unit more for the terminator RegEnumValueW writes but does not count.
    std::vector<wchar_t> name(longest_name + 1);
    std::vector<uint8_t> data(longest_data + 1);
    for (DWORD index = 0; index < count; ++index) {
        // Both sizes are reset on each pass, because RegEnumValueW overwrites them with what it
        // wrote.
        DWORD name_units = static_cast<DWORD>(name.size());
        DWORD data_size = static_cast<DWORD>(data.size());
        registry_value value;
        // A value added or grown since the info query fails the whole read; values keeps those
        // read so far.
        if (RegEnumValueW(opened.get(), index, name.data(), &name_units, nullptr, &value.type, data.data(),
                          &data_size) != ERROR_SUCCESS)
            return false;
        value.name.assign(name.data(), name_units);
        value.data.assign(data.begin(), data.begin() + data_size);
        values.push_back(std::move(value));
    }
    return true;
}

bool reg_restore_values(HKEY root, const std::wstring& key, uint32_t view, const std::vector<registry_value>& values)
{
    std::vector<registry_value> now;
    // A key that is missing or unreadable counts as holding no values, and is created below.
    if (!reg_read_values(root, key, view, now))
        now.clear();
    unique_hkey opened;
    // Query access as well as set access is requested on the key.
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_QUERY_VALUE | KEY_SET_VALUE | view,
                        nullptr, opened.put(), nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = true;
    for (const registry_value& value : now)
        ok = RegDeleteValueW(opened.get(), value.name.c_str()) == ERROR_SUCCESS && ok;
    for (const registry_value& value : values)
        ok = RegSetValueExW(opened.get(), value.name.c_str(), 0, value.type, value.data.data(),
                            static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS && ok;
    return ok;
}

bool reg_get_key_time(HKEY root, const std::wstring& key, FILETIME& time, uint32_t view)
{
    // Zeroed, so a failure leaves a zero time.
    time = FILETIME{};
    unique_hkey opened;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, opened.put()) != ERROR_SUCCESS)
        return false;
    // Only the last-write time is asked for; every other output is null.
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
    // The two FILETIME halves become one 64-bit count for the native call.
    value.LowPart = time.dwLowDateTime;
    value.HighPart = static_cast<LONG>(time.dwHighDateTime);
    // The native call returns a status where 0 means success, not a Win32 error code.
    return set_information(key, key_write_time_information, &value, sizeof(value)) == 0;
}
