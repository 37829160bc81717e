/*
 * Exercises the registry wrappers under a scratch key path from sys_scratch_key, mostly in
 * HKEY_CURRENT_USER and once in HKEY_LOCAL_MACHINE's 64-bit view. What the wrappers write is
 * checked through raw_value, which reads the value with plain Win32 calls. Each failure is
 * expected to reach collect_errors as exactly one record with the API name, its code and a details
 * text naming the key and value. Checks made by the wrappers themselves appear under names
 * starting with "$" and carry the code 12345 in these tests.
 */
#include <gtest/gtest.h>

#include "platform/handles.h"
#include "platform/registry.h"
#include "sys_test_support.h"

namespace {

// Kept as uint32_t because the wrappers take the view as that type, while raw_value takes a
// REGSAM.
constexpr uint32_t view_64 = KEY_WOW64_64KEY;
const wchar_t* const user_key = L"Software\\Valmox2SysTest";

// The raw bytes and type of a value, read past the code under test.
bool raw_value(HKEY root, const std::wstring& key, const wchar_t* name, DWORD& type, std::vector<uint8_t>& bytes,
               REGSAM view = 0)
{
    unique_hkey opened;
    // The view bits are added to the access mask; 0 leaves the process's own view, which for a
    // 32-bit process means the redirected branch.
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, opened.put()) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    // The first query, with no buffer, only reports the size in bytes, including any stored
    // terminator; the second fills a buffer of that size.
    if (RegQueryValueExW(opened.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    bytes.resize(size);
    return RegQueryValueExW(opened.get(), name, nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS;
}

// The byte count handed to the system excludes the terminating zero; Windows (and Wine) still
// store one when the unit after the text is zero, so only the text itself is compared.
TEST(sys_registry, strings_round_trip)
{
    sys_scratch_key key(HKEY_CURRENT_USER, user_key);
    // Covers empty text, text beyond Latin-1 and a 300-unit string.
    const std::wstring texts[] = {L"", L"a", L"C:\\Program Files\\Valmox 2\\", L"\u00e9t\u00e9 \u4e2d\u6587",
                                  std::wstring(300, L'x')};
    for (const std::wstring& text : texts) {
        collect_errors cb;
        ASSERT_TRUE(reg_set_string(HKEY_CURRENT_USER, key.path(), L"Text", text, 0, &cb));
        DWORD type = 0;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(raw_value(HKEY_CURRENT_USER, key.path(), L"Text", type, bytes));
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        // Each UTF-16 unit is two bytes, so "a" needs at least 2 bytes; a stored terminator may
        // add 2 more, which is why only the leading text.size() units are compared.
        ASSERT_GE(bytes.size(), text.size() * 2);
        EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), text.size()), text);
        // Preset to "stale" so that an empty text read back proves the output was overwritten.
        std::wstring back = L"stale";
        EXPECT_TRUE(reg_get_string(HKEY_CURRENT_USER, key.path(), L"Text", back, 0, &cb));
        EXPECT_EQ(back, text);
        EXPECT_TRUE(cb.records.empty());
    }
}

TEST(sys_registry, string_stops_at_its_first_zero_unit)
{
    sys_scratch_key key(HKEY_CURRENT_USER, user_key);
    const wchar_t data[] = {L'a', L'b', 0, L'c', L'd', 0};
    // sizeof(data) is 12 bytes, six units with a zero in the middle; the reader keeps only the
    // units before the first zero, giving "ab".
    ASSERT_TRUE(reg_set_value(HKEY_CURRENT_USER, key.path(), L"Zero", REG_SZ, data, sizeof(data), 0));
    std::wstring text;
    ASSERT_TRUE(reg_get_string(HKEY_CURRENT_USER, key.path(), L"Zero", text, 0));
    EXPECT_EQ(text, L"ab");
}

TEST(sys_registry, value_of_another_type_is_refused)
{
    sys_scratch_key key(HKEY_CURRENT_USER, user_key);
    const DWORD number = 42;
    ASSERT_TRUE(reg_set_value(HKEY_CURRENT_USER, key.path(), L"Number", REG_DWORD, &number, sizeof(number), 0));
    collect_errors cb;
    std::wstring text;
    EXPECT_FALSE(reg_get_string(HKEY_CURRENT_USER, key.path(), L"Number", text, 0, &cb));
    ASSERT_EQ(cb.records.size(), 1u);
    EXPECT_EQ(cb.records[0].api, "$CheckQueryValueType");
    EXPECT_EQ(cb.records[0].code, 12345u);
    // The details start with the stored type number (REG_DWORD is 4), then the key path and the
    // value name.
    EXPECT_EQ(cb.records[0].details, "4 Software\\Valmox2SysTest Number");
}

TEST(sys_registry, odd_byte_count_is_refused_as_text_but_not_as_bytes)
{
    sys_scratch_key key(HKEY_CURRENT_USER, user_key);
    const char seven[] = "abcdefg";
    // Seven bytes are not a whole number of UTF-16 units: reading them as text is refused with the
    // byte count in the details, while reg_query hands back the raw bytes as stored.
    ASSERT_TRUE(reg_set_value(HKEY_CURRENT_USER, key.path(), L"Odd", REG_SZ, seven, 7, 0));
    collect_errors cb;
    std::wstring text;
    EXPECT_FALSE(reg_get_string(HKEY_CURRENT_USER, key.path(), L"Odd", text, 0, &cb));
    ASSERT_EQ(cb.records.size(), 1u);
    EXPECT_EQ(cb.records[0].api, "$CheckQueryValueSize");
    EXPECT_EQ(cb.records[0].code, 12345u);
    EXPECT_EQ(cb.records[0].details, "7 Software\\Valmox2SysTest Odd");

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(reg_query(HKEY_CURRENT_USER, key.path(), L"Odd", 0, bytes, &cb));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcdefg");
}

TEST(sys_registry, missing_key_and_value_report_the_registry_code)
{
    sys_scratch_key key(HKEY_CURRENT_USER, user_key);
    ASSERT_TRUE(reg_set_string(HKEY_CURRENT_USER, key.path(), L"Present", L"x", 0));
    const struct {
        const wchar_t* key;
        const char* api;
        const char* details;
    } cases[] = {
        {L"Software\\Valmox2SysTest\\Missing", "RegOpenKeyEx", "Software\\Valmox2SysTest\\Missing"},
        {L"Software\\Valmox2SysTest", "RegQueryValueEx", "Software\\Valmox2SysTest Absent"},
    };
    for (const auto& c : cases) {
        collect_errors cb;
        std::wstring text = L"stale";
        // The output starts as "stale" and must be cleared whichever step fails: the open for the
        // missing subkey, the value query for the absent value.
        EXPECT_FALSE(reg_get_string(HKEY_CURRENT_USER, c.key, L"Absent", text, 0, &cb));
        EXPECT_TRUE(text.empty());
        ASSERT_EQ(cb.records.size(), 1u);
        EXPECT_EQ(cb.records[0].api, c.api);
        EXPECT_EQ(cb.records[0].code, static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(cb.records[0].details, c.details);
    }
}

TEST(sys_registry, failed_key_creation_reports_the_key)
{
    collect_errors cb;
    // An arbitrary handle value this process never opened, so the creation fails; only a nonzero
    // code is checked, because the exact code is the system's choice.
    const HKEY bogus = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234));
    EXPECT_FALSE(reg_set_string(bogus, L"Software\\Valmox2SysTest", L"X", L"y", 0, &cb));
    ASSERT_EQ(cb.records.size(), 1u);
    EXPECT_EQ(cb.records[0].api, "RegCreateKeyEx");
    EXPECT_NE(cb.records[0].code, 0u);
    EXPECT_EQ(cb.records[0].details, "Software\\Valmox2SysTest");
}

// HKLM\Software is the redirected branch: a 32-bit process sees its own copy under WOW6432Node
// unless it asks for the 64-bit view.
TEST(sys_registry, view_flag_selects_the_64_bit_branch)
{
    sys_scratch_key key(HKEY_LOCAL_MACHINE, L"Software\\Valmox2SysTest", KEY_WOW64_64KEY);
    ASSERT_TRUE(reg_set_string(HKEY_LOCAL_MACHINE, key.path(), L"View", L"64", view_64));
    std::wstring text;
    EXPECT_TRUE(reg_get_string(HKEY_LOCAL_MACHINE, key.path(), L"View", text, view_64));
    EXPECT_EQ(text, L"64");
    DWORD type = 0;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(raw_value(HKEY_LOCAL_MACHINE, key.path(), L"View", type, bytes, KEY_WOW64_64KEY));
    // The value written through the 64-bit view is absent from the 32-bit branch, which is also
    // what view 0 reads in this process.
    EXPECT_FALSE(raw_value(HKEY_LOCAL_MACHINE, key.path(), L"View", type, bytes, KEY_WOW64_32KEY));
    EXPECT_FALSE(reg_get_string(HKEY_LOCAL_MACHINE, key.path(), L"View", text, 0));
}

TEST(sys_registry, key_time_can_be_read_and_set)
{
    sys_scratch_key key(HKEY_CURRENT_USER, user_key);
    ASSERT_TRUE(reg_set_string(HKEY_CURRENT_USER, key.path(), L"T", L"t", 0));
    FILETIME now_time = {};
    GetSystemTimeAsFileTime(&now_time);
    FILETIME written = {};
    ASSERT_TRUE(reg_get_key_time(HKEY_CURRENT_USER, key.path(), written, 0));
    // FILETIME counts 100-nanosecond ticks in two 32-bit halves, joined here into one 64-bit
    // number.
    const auto ticks = [](const FILETIME& t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    // Written within the last minute (the clock of the registry and the system are the same).
    EXPECT_LE(ticks(written), ticks(now_time) + 10000000ull);
    // 10000000 ticks allow the key time to be 1 second ahead of the clock read; 600000000 allow it
    // to be up to 60 seconds behind.
    EXPECT_GE(ticks(written) + 600000000ull, ticks(now_time));

    const FILETIME fixed = {0x12345600u, 0x01C0F000u};  // a day in 2001
    unique_hkey opened;
    // reg_set_key_time works on an open key, so the key is opened with KEY_SET_VALUE and closed by
    // reset before it is read again by path.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.path().c_str(), 0, KEY_SET_VALUE, opened.put()), ERROR_SUCCESS);
    ASSERT_TRUE(reg_set_key_time(opened.get(), fixed));
    opened.reset();
    FILETIME read_back = {};
    // A key that does not exist gives no time.
    EXPECT_FALSE(reg_get_key_time(HKEY_CURRENT_USER, L"Software\\Valmox2SysTest\\Missing", read_back, 0));
    ASSERT_TRUE(reg_get_key_time(HKEY_CURRENT_USER, key.path(), read_back, 0));
    // Wine's NtSetInformationKey answers success without changing the time.
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        GTEST_SKIP() << "the key time cannot be set under Wine";
    EXPECT_EQ(ticks(read_back), ticks(fixed));
}

}  // namespace
