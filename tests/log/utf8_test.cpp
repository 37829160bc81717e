/*
 * Checks the conversion between wide strings and UTF-8. Well-formed text must encode to its
 * shortest form and decode back unchanged, and an unpaired surrogate must encode to the
 * replacement character. Every malformed byte sequence must make from_utf8 return false and leave
 * its output empty, through both the string overload and the pointer-and-length overload.
 * whole_text is checked as a length that reads up to the terminating zero. Each test is a table
 * walked by one loop, so a new case needs only a new row.
 */
#include <gtest/gtest.h>

#include "log/utf8.h"

namespace {

// Builds a wide string from raw code units, so a lone surrogate or a zero unit can be placed
// exactly; a string built from a wide literal would end at the zero.
std::wstring units(std::initializer_list<unsigned> list)
{
    std::wstring text;
    for (unsigned unit : list)
        text += static_cast<wchar_t>(unit);
    return text;
}

struct encode_case {
    std::wstring units;
    std::string bytes;
};

TEST(utf8, well_formed_text_is_written_in_its_shortest_form_and_reads_back)
{
    // The rows sit on each side of the boundaries between the one-, two-, three- and four-byte
    // forms and around the surrogate range, so a range test that is off by one gives a wrong
    // length.
    const encode_case cases[] = {
        {L"", ""},
        {L"abc", "abc"},
        {units({0x00}), std::string(1, '\0')},
        {units({0x7F}), "\x7F"},
        {units({0x80}), "\xC2\x80"},
        {units({0x00E9}), "\xC3\xA9"},
        {units({0x07FF}), "\xDF\xBF"},
        {units({0x0800}), "\xE0\xA0\x80"},
        {units({0x20AC}), "\xE2\x82\xAC"},
        {units({0xD7FF}), "\xED\x9F\xBF"},  // the last value before the surrogates
        {units({0xE000}), "\xEE\x80\x80"},  // the first after them
        {units({0xFFFD}), "\xEF\xBF\xBD"},
        {units({0xFFFF}), "\xEF\xBF\xBF"},
        // A surrogate pair is one code point: one four-byte sequence.
        {units({0xD800, 0xDC00}), "\xF0\x90\x80\x80"},  // U+10000
        {units({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},  // U+1F600
        {units({0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF"},  // U+10FFFF
        {units({'a', 0xD83D, 0xDE00, 'b'}), "a\xF0\x9F\x98\x80" "b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_utf8(c.units), c.bytes) << c.bytes;
        std::wstring back;
        EXPECT_TRUE(from_utf8(c.bytes, back)) << c.bytes;
        EXPECT_EQ(back, c.units) << c.bytes;
    }
}

TEST(utf8, a_surrogate_without_its_partner_is_written_as_the_replacement_character)
{
    // In the last row only the first high surrogate is replaced, because the two units after it
    // still form a valid pair.
    const encode_case cases[] = {
        {units({0xD83D}), "\xEF\xBF\xBD"},
        {units({0xDE00}), "\xEF\xBF\xBD"},
        {units({0xDE00, 0xD83D}), "\xEF\xBF\xBD\xEF\xBF\xBD"},  // the wrong order is no pair
        {units({0xD83D, 'x'}), "\xEF\xBF\xBDx"},
        {units({0xD83D, 0xD83D, 0xDE00}), "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_utf8(c.units), c.bytes);
        std::wstring back;
        EXPECT_TRUE(from_utf8(to_utf8(c.units), back));
    }
}

TEST(utf8, anything_but_well_formed_text_fails_with_an_empty_output)
{
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"stray continuation byte", "\x80"},
        {"stray continuation byte after text", "ab\xBF"},
        {"two-byte form cut off", "a\xC3"},
        {"three-byte form cut off", "\xE2\x82"},
        {"four-byte form cut off", "\xF0\x9F\x98"},
        {"trailing byte that is no continuation", "\xC3\x41"},
        {"lead byte where a continuation belongs", "\xE2\xC3\xA9"},
        {"overlong dot", "\xC0\xAE"},
        {"overlong dot dot, two-byte forms", "\xC0\xAE\xC0\xAE"},
        {"overlong slash", "\xC0\xAF"},
        {"overlong NUL", "C:\\a\xC0\x80"},
        {"overlong two-byte form, C1", "\xC1\xBF"},
        {"overlong three-byte form", "\xE0\x80\xAE"},
        {"overlong three-byte form of U+07FF", "\xE0\x9F\xBF"},
        {"overlong four-byte form", "\xF0\x80\x80\xAF"},
        {"overlong four-byte form of U+FFFF", "\xF0\x8F\xBF\xBF"},
        {"encoded high surrogate", "\xED\xA0\x80"},
        {"encoded low surrogate", "\xED\xBF\xBF"},
        {"encoded surrogate pair", "\xED\xA0\xBD\xED\xB8\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"largest four-byte value", "\xF7\xBF\xBF\xBF"},
        {"five-byte form", "\xF8\x88\x80\x80\x80"},
        {"five-byte overlong dot", "\xF8\x80\x80\x80\xAE"},
        {"six-byte form", "\xFC\x84\x80\x80\x80\x80"},
        {"six-byte overlong dot", "\xFC\x80\x80\x80\x80\xAE"},
        {"FE", "\xFE"},
        {"FF", "\xFF"},
        {"malformed after well-formed text", "valmox\xC3\xA9\xC0\xAE"},
    };
    for (const auto& c : cases) {
        // The output starts non-empty, so the check below proves that failure clears it rather
        // than leaving stale or partly decoded text, as in the row with valid text before the bad
        // bytes.
        std::wstring out = L"stale";
        EXPECT_FALSE(from_utf8(c.bytes, out)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
        out = L"stale";
        EXPECT_FALSE(from_utf8(c.bytes.c_str(), c.bytes.size(), out)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST(utf8, whole_text_length_stops_at_the_terminating_zero)
{
    std::wstring out;
    // With whole_text as the length, the decoder stops at the literal's terminating zero, which
    // gives two units: the letter and the character from the two-byte form.
    ASSERT_TRUE(from_utf8("a\xC3\xA9", whole_text, out));
    EXPECT_EQ(out, units({'a', 0xE9}));
    const wchar_t pair[] = {0xD83D, 0xDE00, 0};
    EXPECT_EQ(to_utf8(pair), "\xF0\x9F\x98\x80");
}

}  // namespace
