/*
 * Tests the store as a whole. Covered are: reading that does not depend on line ends, the byte
 * order mark or extra blanks; problem line numbers; unknown keys and comment lines; later lines
 * overriding earlier ones; and writing with a padded value column. The write is checked for
 * appending, for reading back unchanged into a fresh store, and for refusing values that hold a
 * line break. Keys that could not be read back abort at binding time.
 */
#include <gtest/gtest.h>

#include "ini_fixture.h"

namespace {

// A failed write is recorded as a test failure, but the text is still returned so the caller can
// compare it.
std::string write_all(const ini_store& store)
{
    std::string text;
    EXPECT_TRUE(store.write(text));
    return text;
}

TEST(ini_store, line_ends_and_byte_order_mark_do_not_matter)
{
    // The variants differ in the mark, the empty header line, CRLF or LF, a missing final line
    // end, and leading, trailing or extra blanks and tabs.
    const std::string variants[] = {
        "\xEF\xBB\xBF\r\nu 0x1F\r\nw \" a\"\r\nb 0\r\n",
        "\xEF\xBB\xBFu 0x1F\r\nw \" a\"\r\nb 0\r\n",
        "u 0x1F\nw \" a\"\nb 0\n",
        "u 0x1F\r\nw \" a\"\r\nb 0",
        "u 0x1F\nw \" a\"\nb 0",
        "\n\t u 0x1F \r\n\r\n  w   \" a\" \r\n  b 0 \t\r\n\n",
    };
    std::string first;
    for (const std::string& text : variants) {
        ini_fixture f;
        recording_cb cb;
        f.store.parse(text, "t.ini", &cb);
        EXPECT_TRUE(cb.entries.empty()) << text;
        EXPECT_EQ(f.u, 31u);
        EXPECT_EQ(f.w, L" a");
        EXPECT_FALSE(f.b);
        const std::string written = write_all(f.store);
        // Every written text starts with the mark, so it is never empty. The first one becomes the
        // reference that all later variants must match.
        if (first.empty())
            first = written;
        EXPECT_EQ(written, first) << text;
    }
}

struct line_case {
    std::string text;
    std::vector<uint32_t> lines;  // line numbers of the reported problems, in order
};

TEST(ini_store, problems_carry_line_numbers_counted_after_the_header)
{
    // In "\n# comment\n\nzz\n   \nu x" the lines are counted 1 to 6, so the unknown zz is 4 and
    // the bad u is 6.
    const line_case cases[] = {
        // byte order mark and empty line skipped: numbers are one less than the physical line
        {"\xEF\xBB\xBF\r\nzz 1\r\nu x\r\n", {1, 2}},
        // byte order mark alone: the first line is line 1
        {"\xEF\xBB\xBFzz 1\r\nu x\r\n", {1, 2}},
        // empty lines and comments are counted too
        {"\n# comment\n\nzz\n   \nu x", {4, 6}},
        // a mark that is not at the very start is part of a key
        {"\r\n\xEF\xBB\xBF\r\n", {2}},
    };
    for (const line_case& c : cases) {
        ini_fixture f;
        recording_cb cb;
        f.store.parse(c.text, "t.ini", &cb);
        std::vector<uint32_t> lines;
        for (const auto& e : cb.entries)
            lines.push_back(e.problem.line);
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST(ini_store, unknown_key_is_reported_without_value)
{
    ini_fixture f;
    recording_cb cb;
    // "U 5" differs only by case, "u 5 " is taken with its trailing blank trimmed, and "uu" has no
    // value, giving two reports.
    f.store.parse("U 5\nu 5 \nuu\n", "name.ini", &cb);
    ASSERT_EQ(cb.entries.size(), 2u);
    for (const auto& e : cb.entries) {
        EXPECT_TRUE(e.unknown);
        EXPECT_EQ(e.problem.file, "name.ini");
        // The value of an unknown key is not reported, even when the line had one.
        EXPECT_EQ(e.problem.value, "");
        EXPECT_EQ(e.problem.error, "");
    }
    EXPECT_EQ(cb.entries[0].problem.key, "U");  // keys are case-sensitive
    EXPECT_EQ(cb.entries[1].problem.key, "uu");
    EXPECT_EQ(cb.entries[1].problem.line, 3u);
    EXPECT_EQ(f.u, 5u);
}

TEST(ini_store, comment_lines_and_values_starting_with_a_hash)
{
    ini_fixture f;
    recording_cb cb;
    // A leading '#' makes a comment even with no blank after it, while '#' that starts a value is
    // kept as text.
    f.store.parse("#u 5\n# u 6\n#\ns #not a comment\n", "t.ini", &cb);
    EXPECT_TRUE(cb.entries.empty());
    EXPECT_EQ(f.u, 7u);
    EXPECT_EQ(f.s, "#not a comment");
}

TEST(ini_store, later_line_overrides_and_problems_do_not_stop_the_parse)
{
    ini_fixture f;
    recording_cb cb;
    // "zz" and "u bad" are reported, "u bad" leaves the earlier 1 in place, and the final "u 2"
    // wins.
    f.store.parse("u 1\nzz\nu bad\ni 5\nu 2\n", "t.ini", &cb);
    EXPECT_EQ(cb.entries.size(), 2u);
    EXPECT_EQ(f.u, 2u);
    EXPECT_EQ(f.i, 5);
}

TEST(ini_store, parse_without_callback_still_assigns)
{
    ini_fixture f;
    // Without a callback the problems are skipped silently and valid lines are still assigned.
    f.store.parse("zz\nu bad\ni 5\n", "t.ini");
    EXPECT_EQ(f.i, 5);
    EXPECT_EQ(f.u, 7u);
}

TEST(ini_store, write_pads_keys_to_the_value_column)
{
    uint32_t a = 1, b = 2, c = 3;
    // The value column is offset 51, so the 49-character key gets two blanks, while the 50- and
    // 60-character keys get one blank each.
    const std::string key49(49, 'k'), key50(50, 'm'), key60(60, 'n');
    ini_store store;
    store.bind<ini_common>(key49.c_str(), &a, ini_uint32);
    store.bind<ini_common>(key50.c_str(), &b, ini_uint32);
    store.bind<ini_common>(key60.c_str(), &c, ini_uint32);
    const std::string expected = "\xEF\xBB\xBF\r\n" + key49 + std::string(2, ' ') + "1\r\n" + key50 + " 2\r\n" + key60 +
                                 " 3\r\n";
    // Existing text in out is kept, so the write appends.
    std::string out = "kept:";
    ASSERT_TRUE(store.write(out));
    EXPECT_EQ(out, "kept:" + expected);  // appends
}

TEST(ini_store, written_text_reads_back_into_a_fresh_store)
{
    ini_fixture a;
    // h takes a prefixed value with leading zeros, and w starts and ends with a quote, so only
    // that outer pair is removed.
    a.store.parse("b 0\ni -12\nh 0x00ff\nu 4000000000\nq 0x123456789abc\nd -1.75\ns \" quoted \"\n"
                  "w \"\"inner\"\"\nr -5 6 -7 8\nx abc\n",
                  "t.ini");
    const std::string text = write_all(a.store);
    ini_fixture b;
    recording_cb cb;
    b.store.parse(text, "t.ini", &cb);
    EXPECT_TRUE(cb.entries.empty());
    // Writing the read-back store yields the same text, so the round trip is stable.
    EXPECT_EQ(write_all(b.store), text);
    EXPECT_EQ(b.i, -12);
    EXPECT_EQ(b.h, 0xFF);
    EXPECT_EQ(b.q, 0x123456789ABCull);
    EXPECT_EQ(b.s, " quoted ");
    EXPECT_EQ(b.w, L"\"inner\"");
    EXPECT_EQ(b.r.left, -5);
    EXPECT_EQ(b.r.bottom, 8);
    EXPECT_EQ(b.x, 0xABCu);
}

struct failing_cb final : api_error_cb {
    std::vector<api_error> records;
    void on_error(const api_error& r) override { records.push_back(r); }
};

TEST(ini_store, write_refuses_a_value_with_a_line_break)
{
    // A line break in the middle, alone or at the end would make the written text split into extra
    // lines.
    const std::wstring broken[] = {L"a\nui.mode 3", L"\n", L"end\n"};
    for (const std::wstring& w : broken) {
        ini_fixture f;
        f.w = w;
        std::string out = "kept";
        failing_cb cb;
        // The write fails, leaves out untouched, and reports one check failure that names the key.
        EXPECT_FALSE(f.store.write(out, &cb));
        EXPECT_EQ(out, "kept");
        ASSERT_EQ(cb.records.size(), 1u);
        EXPECT_EQ(cb.records[0].api, "$IniWrite");
        EXPECT_EQ(cb.records[0].code, check_failed);
        EXPECT_EQ(cb.records[0].details, "w");
    }
    ini_fixture f;
    // A lone carriage return is not a line end here, and it reads back unchanged.
    f.w = L"a\rb";  // a carriage return inside a value survives
    std::string text = write_all(f.store);
    ini_fixture g;
    g.store.parse(text, "t.ini");
    EXPECT_EQ(g.w, L"a\rb");
}

TEST(ini_store_death, bad_registrations_abort)
{
    uint32_t n = 0;
    EXPECT_DEATH(
        {
            ini_store store;
            store.bind<ini_common>("same", &n, ini_uint32);
            store.bind<ini_common>("same", &n, ini_uint32);
        },
        "registered twice");
    // An empty key, a key with a blank or tab that would end the key, and a key starting with '#'
    // that would make a comment all abort.
    for (const char* key : {"", "a b", "#x", "tab\tkey"})
        EXPECT_DEATH(
            {
                ini_store store;
                store.bind<ini_common>(key, &n, ini_uint32);
            },
            "cannot be read back")
            << key;
}

}  // namespace
