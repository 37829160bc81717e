/*
 * Tests how each binding kind reads a value from one line and writes it back, how a rejected value
 * is reported, and which misuses abort. The table test parses each case into a fresh ini_fixture
 * and then compares two things: whether the recording callback stayed empty, and the text that the
 * store writes for the key. The remaining tests use a single item or store directly, and the death
 * tests match the abort message against the regular expressions given.
 */
#include <gtest/gtest.h>

#include "ini_fixture.h"

namespace {

// key names a binding of ini_fixture; accepted is true when the parse reports no problem at all.
struct value_case {
    const char* key;
    std::string text;     // the value text on the line
    bool accepted;
    std::string written;  // what the store writes for the key afterwards
};

// Each case parses one line into a fresh fixture; a rejected value leaves the default, which is
// then what is written.
const value_case value_cases[] = {
    // kind 1
    {"b", "0", true, "0"},
    {"b", "1", true, "1"},
    {"b", "\" 1 \"", true, "1"},  // quotes keep the blanks, the flag trims them
    {"b", "01", false, "1"},
    {"b", "true", false, "1"},
    {"b", "", false, "1"},
    {"b", "1 1", false, "1"},
    // kind 2
    {"i", "2147483647", true, "2147483647"},
    {"i", "-2147483648", true, "-2147483648"},
    {"i", "+5", true, "5"},
    {"i", "-0", true, "0"},
    {"i", "2147483648", false, "-7"},
    {"i", "-2147483649", false, "-7"},
    {"i", "99999999999999999999999", false, "-7"},
    {"i", "-", false, "-7"},
    {"i", "1.5", false, "-7"},
    {"i", "0x10", false, "-7"},
    // kind 3
    {"h", "65535", true, "65535"},
    {"h", "0x1f", true, "0x001f"},
    {"h", "65536", false, "7"},
    {"h", "0x10000", false, "0x0007"},  // the prefix sets the base even for a rejected value
    // kind 4
    {"u", "0x1F", true, "0x0000001f"},
    {"u", "0xffffffff", true, "0xffffffff"},
    {"u", "4294967295", true, "4294967295"},
    {"u", "0X1F", false, "7"},
    {"u", "4294967296", false, "7"},
    {"u", "0x", false, "0x00000007"},
    {"u", "-1", false, "7"},
    {"u", "12 34", false, "7"},
    {"u", "#5", false, "7"},
    // kind 5
    {"q", "18446744073709551615", true, "18446744073709551615"},
    {"q", "0x1f", true, "0x000000000000001f"},
    {"q", "18446744073709551616", false, "7"},
    // kind 6
    {"d", "1.5", true, "1.500000"},
    {"d", "-2e3", true, "-2000.000000"},
    {"d", ".5", true, "0.500000"},
    {"d", "3.", true, "3.000000"},
    {"d", "1e999", false, "0.250000"},
    {"d", "inf", false, "0.250000"},
    {"d", "nan", false, "0.250000"},
    {"d", "0x1p3", false, "0.250000"},
    {"d", ".", false, "0.250000"},
    {"d", "1e", false, "0.250000"},
    // kind 7: unchanged, and written quoted when blanks or a quote would otherwise be lost
    {"s", "#x", true, "#x"},
    {"s", "\" a b \"", true, "\" a b \""},
    {"s", "\"", true, "\"\"\""},
    {"s", "a\"", true, "a\""},
    {"s", "", true, ""},
    // wide string
    {"w", "\" lead\"", true, "\" lead\""},
    {"w", "\xC3\xA9t\xC3\xA9", true, "\xC3\xA9t\xC3\xA9"},
    {"w", "", true, ""},
    {"w", "\x80", false, "wide"},
    {"w", "C:\\a\xC0\x80\\evil", false, "wide"},  // an overlong NUL would cut the path short
    // rectangle
    {"r", "-1 -2 30 40", true, "-1 -2 30 40"},
    {"r", "1\t2   3 4", true, "1 2 3 4"},
    {"r", "1 2 3", false, "1 2 3 4"},
    {"r", "1 2 3 4 5", false, "1 2 3 4"},
    {"r", "1 2 3 x", false, "1 2 3 4"},
    {"r", "2147483648 0 0 0", false, "1 2 3 4"},
    // hexadecimal without prefix
    {"x", "1f", true, "0000001f"},
    {"x", "0x1f", false, "00000007"},
};

TEST(ini_bindings, values_are_read_and_written_by_kind)
{
    for (const value_case& c : value_cases) {
        ini_fixture f;
        recording_cb cb;
        // The line is the key, one blank, then the text, for example "u 0x1F\n"; a fresh fixture
        // keeps an earlier case from leaving its value behind.
        f.store.parse(std::string(c.key) + ' ' + c.text + "\n", "t.ini", &cb);
        // The key and text are streamed so that a failure names its case.
        EXPECT_EQ(cb.entries.empty(), c.accepted) << c.key << " [" << c.text << "]";
        // A rejected value leaves the fixture default, so "i 2147483648" writes "-7".
        EXPECT_EQ(written_value(f.store, c.key), c.written) << c.key << " [" << c.text << "]";
    }
}

TEST(ini_bindings, rejected_value_is_reported_whole_with_its_line)
{
    ini_fixture f;
    recording_cb cb;
    f.store.parse("\xEF\xBB\xBF\r\nb 0\r\nu 12 34\r\n", "set.ini", &cb);
    ASSERT_EQ(cb.entries.size(), 1u);
    const ini_problem& p = cb.entries[0].problem;
    EXPECT_FALSE(cb.entries[0].unknown);
    EXPECT_EQ(p.key, "u");
    EXPECT_EQ(p.value, "12 34");
    EXPECT_EQ(p.line, 2u);
    EXPECT_EQ(p.file, "set.ini");
    EXPECT_EQ(p.error, "");
    // u keeps its default while b holds the 0 from the line before, so one bad line does not undo
    // earlier ones.
    EXPECT_EQ(f.u, 7u);
    EXPECT_FALSE(f.b);
}

TEST(ini_bindings, a_lone_quote_is_passed_as_it_is)
{
    ini_fixture f;
    // A single quote is both the first and last character, yet it is not taken as a quoted empty
    // value.
    f.store.parse("s \"\nw \"\n", "t.ini");
    EXPECT_EQ(f.s, "\"");
    EXPECT_EQ(f.w, L"\"");
}

TEST(ini_bindings, flag_trims_its_value)
{
    bool flag = false;
    // An item is used without a store here: parse returns whether the value was taken.
    ini_common item(&flag, ini_bool);
    EXPECT_TRUE(item.parse(" 1 "));
    EXPECT_TRUE(flag);
    // A rejected parse leaves the flag as the previous parse set it.
    EXPECT_FALSE(item.parse("1x"));
    EXPECT_TRUE(flag);
}

TEST(ini_bindings, only_index_zero_formats)
{
    ini_fixture f;
    std::unique_ptr<ini_item> items[] = {std::make_unique<ini_common>(&f.u, ini_uint32),
                                         std::make_unique<ini_wstring>(&f.w), std::make_unique<ini_rect>(&f.r)};
    for (const auto& item : items) {
        std::string out;
        // Index 0 produces text for each of the three item types; index 1 returns false.
        EXPECT_TRUE(item->format(0, out));
        EXPECT_FALSE(out.empty());
        EXPECT_FALSE(item->format(1, out));
    }
}

TEST(ini_bindings_death, programming_errors_abort)
{
    bool flag = false;
    uint32_t number = 0;
    EXPECT_DEATH({ ini_common item(&flag, ini_uint32); }, "does not match");  // kind does not match the variable
    EXPECT_DEATH({ ini_common item(&number, 8); }, "unknown kind");          // no such kind
    // The hex base is accepted on a flag item and only aborts when parse runs.
    EXPECT_DEATH(
        {
            ini_common item(&flag, ini_bool);
            item.base = ini_base_hex;
            (void)item.parse("1");
        },
        "wrong base");
    // Base 4 on a uint32 item aborts when formatting, not when it is set.
    EXPECT_DEATH(
        {
            ini_common item(&number, ini_uint32);
            item.base = 4;
            std::string out;
            (void)item.format(0, out);
        },
        "wrong base");
}

}  // namespace
