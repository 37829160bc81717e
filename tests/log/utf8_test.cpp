#include <gtest/gtest.h>

#include "log/utf8.h"

namespace {

struct encode_case {
    std::wstring units;
    std::string bytes;
};

TEST(utf8, encodes_each_unit_on_its_own_and_reads_it_back)
{
    const encode_case cases[] = {
        {L"", ""},
        {L"abc", "abc"},
        {std::wstring(1, wchar_t(0x00E9)), "\xC3\xA9"},
        {std::wstring(1, wchar_t(0x20AC)), "\xE2\x82\xAC"},
        // A surrogate pair is not combined: two three-byte sequences.
        {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xED\xA0\xBD\xED\xB8\x80"},
        {std::wstring(1, wchar_t(0x07FF)), "\xDF\xBF"},
        {std::wstring(1, wchar_t(0xFFFF)), "\xEF\xBF\xBF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_utf8(c.units), c.bytes);
        std::wstring back;
        EXPECT_TRUE(from_utf8(c.bytes, back));
        EXPECT_EQ(back, c.units);
    }
}

TEST(utf8, four_byte_sequence_becomes_a_surrogate_pair)
{
    std::wstring out;
    ASSERT_TRUE(from_utf8(std::string("\xF0\x9F\x98\x80"), out));
    EXPECT_EQ(out, (std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}));
}

TEST(utf8, malformed_input_fails_with_empty_output)
{
    const std::string bad[] = {
        "\x80",              // stray continuation byte as lead
        "a\xC3",             // cut off at the end
        "\xE2\x82",          // cut off at the end
        "\xF4\x90\x80\x80",  // beyond U+10FFFF
        "\xC3\x41",          // trailing byte without 10xxxxxx
    };
    for (const auto& b : bad) {
        std::wstring out = L"stale";
        EXPECT_FALSE(from_utf8(b, out)) << b;
        EXPECT_TRUE(out.empty());
    }
}

TEST(utf8, overlong_form_is_accepted)
{
    std::wstring out;
    ASSERT_TRUE(from_utf8(std::string("\xC0\xAF"), out));
    EXPECT_EQ(out, std::wstring(1, L'/'));
}

}  // namespace
