// The install engine's rules that need no system: the creation stamp, the names of a release and
// the undo record's text form.
#include <gtest/gtest.h>

#include <string>

#include "setup/creation_stamp.h"
#include "setup/display_name.h"
#include "setup/undo_record.h"
#include "log/utf8.h"

namespace {

TEST(creation_stamp, keeps_the_seconds_and_derives_the_rest)
{
    const struct {
        uint64_t time;
        uint64_t stamp;
    } cases[] = {
        // 5 s + 1234 units: 50,000,000 + (5 * 201751 mod 10^7) + 160129.
        {50001234, 51168884},
        {9999999, 160129},  // second 0: only the offset
        {133480000009999999ULL, 133480000008160129ULL},
        {9223372036854775800ULL, 9223372036850812564ULL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(creation_stamp(c.time), c.stamp) << c.time;
    // Two times within one second get the same stamp.
    EXPECT_EQ(creation_stamp(133480000000000000ULL), creation_stamp(133480000009999999ULL));
}

TEST(release_names, from_the_file_version)
{
    const struct {
        file_version version;
        const wchar_t* display_name;
        const wchar_t* version_text;
    } cases[] = {
        {{{1, 81, 23, 0}}, L"Valmox 2 / Release 81.23", L"81.23.0"},
        {{{0, 60, 2, 5}}, L"Valmox 2 (Beta release 60)", L"0.60.2.5"},
        {{{2, 5, 0, 0}}, L"Valmox 2 / Release 5", L"5.0.0"},
        {{{1, 2, 3, 4}}, L"Valmox 2 / Release 2.3.4", L"2.3.4"},
        {{{1, 2, 0, 4}}, L"Valmox 2 / Release 2.0.4", L"2.0.4"},
        {{{0, 0, 0, 0}}, L"Valmox 2 (Beta release 0)", L"0.0.0.0"},
        {{{65535, 65535, 65535, 65535}}, L"Valmox 2 / Release 65535.65535.65535", L"65535.65535.65535"},
    };
    for (const auto& c : cases) {
        const release_names names = names_of_release(c.version);
        EXPECT_EQ(names.display_name, c.display_name);
        EXPECT_EQ(names.version_text, c.version_text);
    }
}

undo_lists sample_lists()
{
    undo_lists lists;
    lists.d = {L"C:\\Users\\J\u00f6rg\\Program Files\\Valmox 2\\", L"C:\\Start\\Valmox 2\\"};
    // A surrogate pair (as UTF-16 holds U+1F600) is written as one code point and read back.
    lists.f = {L"C:\\p\\valmox2.exe", L"C:\\p\\\u65e5\u672c.txt", L"C:\\p\\\xD83D\xDE00.dat", L"C:\\p\\uninstall.dat"};
    lists.k = {L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Valmox2", L"Software\\Norvane\\Valmox2"};
    return lists;
}

TEST(undo_record, text_form_groups_in_order_and_reads_back)
{
    const undo_lists lists = sample_lists();
    const std::wstring text = build_undo_record(lists);
    EXPECT_EQ(text.substr(0, 3), L"d: ");
    EXPECT_EQ(text.find(L"K: "), std::wstring::npos);  // an empty list gives no line
    EXPECT_EQ(text.back(), L'\n');
    EXPECT_LT(text.find(L"d: C:\\Start"), text.find(L"f: C:\\p\\valmox2.exe"));
    EXPECT_LT(text.find(L"f: C:\\p\\uninstall.dat"), text.find(L"k: Software\\Microsoft"));

    // Written as the setup writes it (to_utf8) and read back: every path unchanged.
    undo_lists back;
    back.K = {L"stale"};
    parse_undo_record(to_utf8(text), back);
    EXPECT_EQ(back.d, lists.d);
    EXPECT_EQ(back.f, lists.f);
    EXPECT_EQ(back.k, lists.k);
    EXPECT_TRUE(back.K.empty());

    EXPECT_EQ(build_undo_record(undo_lists{}), L"");
}

TEST(undo_record, lines_that_do_not_fit_are_skipped)
{
    undo_lists lists;
    parse_undo_record("d: C:\\a\\\r\n"    // CR is trimmed
                      "x: C:\\other\n"    // unknown tag
                      "d: \n"             // three bytes only
                      "f:C:\\no-blank\n"  // no ": "
                      "\t K: Software\\X \n"
                      "f: \xC3\n"         // cut-off UTF-8: an empty entry
                      "\n"
                      "k: Software\\Last",  // no final line feed
                      lists);
    EXPECT_EQ(lists.d, std::vector<std::wstring>{L"C:\\a\\"});
    EXPECT_EQ(lists.f, std::vector<std::wstring>{L""});
    EXPECT_EQ(lists.k, std::vector<std::wstring>{L"Software\\Last"});
    EXPECT_EQ(lists.K, std::vector<std::wstring>{L"Software\\X"});
}

}  // namespace
