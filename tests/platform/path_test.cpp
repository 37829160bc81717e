/*
 * Table-driven tests of the path rules: splitting a path into type, prefix, drive, server, share,
 * components and trailing backslash, formatting the parts back, conversion to the long form, dot
 * resolution, name validity and case folding. The parsed parts are views into the string handed to
 * parse_path, so each test keeps that string in a local std::wstring for as long as the parts are
 * read. Parsing and formatting are checked against each other: formatting parsed parts and parsing
 * the text again must give the same parts and the same text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/path.h"

namespace {

// Copies the views into owned strings so they compare with the tables' expected vectors.
std::vector<std::wstring> texts(const std::vector<std::wstring_view>& views)
{
    return std::vector<std::wstring>(views.begin(), views.end());
}

// One row of the parse table; type and prefix are plain ints compared with the parser's values,
// and the text fields are compared only when the parse succeeds.
struct parse_case {
    const wchar_t* path;
    bool ok;
    int type;
    int prefix;
    const wchar_t* drive;
    const wchar_t* server;
    const wchar_t* share;
    std::vector<std::wstring> components;
    bool trailing;
};

TEST(path, parse_table)
{
    const parse_case cases[] = {
        {L"C:", false, path_type_invalid, 0, L"", L"", L"", {}, false},
        {L"C:foo", false, path_type_invalid, 0, L"", L"", L"", {}, false},
        {L"1:\\x", false, path_type_invalid, 0, L"", L"", L"", {}, false},
        {L"C:\\", true, path_type_drive, 0, L"C", L"", L"", {}, true},
        {L"c:\\Program Files\\Valmox 2\\", true, path_type_drive, 0, L"c", L"", L"", {L"Program Files", L"Valmox 2"}, true},
        {L"C:/a/b", true, path_type_drive, 0, L"C", L"", L"", {L"a", L"b"}, false},
        {L"\\\\?\\C:\\a", true, path_type_drive, 1, L"C", L"", L"", {L"a"}, false},
        {L"\\\\?\\c:\\x", true, path_type_drive, 1, L"c", L"", L"", {L"x"}, false},
        {L"\\\\?\\Volume{x}\\a", true, path_type_volume, 1, L"", L"", L"", {L"Volume{x}", L"a"}, false},
        {L"\\\\?\\", false, path_type_volume, 1, L"", L"", L"", {}, false},
        {L"\\\\?\\C:a", false, path_type_volume, 1, L"", L"", L"", {}, false},
        {L"\\\\srv", true, path_type_network, 0, L"", L"srv", L"", {}, false},
        {L"\\\\srv\\", true, path_type_network, 0, L"", L"srv", L"", {}, false},
        {L"\\\\srv\\share", true, path_type_network, 0, L"", L"srv", L"share", {}, false},
        {L"\\\\srv\\share\\x\\y\\", true, path_type_network, 0, L"", L"srv", L"share", {L"x", L"y"}, true},
        {L"//srv/share/x", true, path_type_network, 0, L"", L"srv", L"share", {L"x"}, false},
        {L"\\\\?\\UNC\\srv\\s\\x", true, path_type_network, 1, L"", L"srv", L"s", {L"x"}, false},
        {L"\\\\?\\unc\\srv\\s", true, path_type_network, 1, L"", L"srv", L"s", {}, false},
        {L"\\\\?\\uNc\\srv", true, path_type_network, 1, L"", L"srv", L"", {}, false},
        {L"\\\\", false, path_type_network, 0, L"", L"", L"", {}, false},
        {L"\\\\\\share", false, path_type_network, 0, L"", L"", L"", {}, false},
        {L"\\\\srv\\\\share", false, path_type_network, 0, L"", L"srv", L"", {}, false},
        {L"\\\\s?v\\share", false, path_type_network, 0, L"", L"", L"", {}, false},
        {L"\\a\\b", true, path_type_rooted, 0, L"", L"", L"", {L"a", L"b"}, false},
        {L"a\\\\b\\", true, path_type_relative, 0, L"", L"", L"", {L"a", L"b"}, true},
        {L"..\\a", true, path_type_relative, 0, L"", L"", L"", {L"..", L"a"}, false},
        {L"", true, path_type_relative, 0, L"", L"", L"", {}, false},
        {L"C:\\a?b", false, path_type_drive, 0, L"C", L"", L"", {}, false},
        {L"C:\\a\\b\x01", false, path_type_drive, 0, L"C", L"", L"", {L"a"}, false},
        {L"a|b", false, path_type_relative, 0, L"", L"", L"", {}, false},
        {L"C:\\\u00e9t\u00e9\\\u65e5\u672c", true, path_type_drive, 0, L"C", L"", L"", {L"\u00e9t\u00e9", L"\u65e5\u672c"}, false},
    };
    for (const auto& c : cases) {
        // The row index, the pointer difference into the array, names the failing case.
        SCOPED_TRACE(testing::Message() << "path #" << (&c - cases));
        std::wstring path = c.path;
        path_parts parts;
        EXPECT_EQ(parse_path(path, parts), c.ok);
        // The type is compared even for failing parses, since the parser reports how far it got:
        // "\\srv\\share" fails as a network path and "\\?\C:a" as a volume path.
        EXPECT_EQ(parts.type, c.type);
        if (!c.ok)
            continue;
        EXPECT_EQ(parts.prefix, c.prefix);
        EXPECT_EQ(parts.drive, c.drive);
        EXPECT_EQ(parts.server, c.server);
        EXPECT_EQ(parts.share, c.share);
        EXPECT_EQ(texts(parts.components), c.components);
        EXPECT_EQ(parts.trailing_backslash, c.trailing);
    }
}

TEST(path, parsed_views_point_into_the_callers_string)
{
    // Each literal is copied into a std::wstring so the views have a string to point into; the
    // server view must start right after the two leading separators, at offset 2.
    for (std::wstring path : {L"C:/one/two", L"//srv/share/three", L"C:\\one\\two"}) {
        path_parts parts;
        ASSERT_TRUE(parse_path(path, parts));
        const wchar_t* begin = path.data();
        const wchar_t* end = begin + path.size();
        for (std::wstring_view view : parts.components) {
            EXPECT_GE(view.data(), begin);
            EXPECT_LE(view.data() + view.size(), end);
        }
        if (!parts.server.empty()) {
            EXPECT_EQ(parts.server.data(), begin + 2);
        }
    }
}

// Every form turns slashes into backslashes, collapses doubled ones and spells the network prefix
// "UNC"; the as-parsed form keeps the trailing backslash state. A drive root keeps "C:\" and a
// path with a share always ends in a backslash, while a bare server gets one only when asked.
TEST(path, format_table)
{
    const struct {
        const wchar_t* path;
        const wchar_t* as_parsed;
        const wchar_t* without;
        const wchar_t* with;
    } cases[] = {
        {L"C:\\", L"C:\\", L"C:\\", L"C:\\"},
        {L"C:\\a\\\\b\\", L"C:\\a\\b\\", L"C:\\a\\b", L"C:\\a\\b\\"},
        {L"C:/a/b", L"C:\\a\\b", L"C:\\a\\b", L"C:\\a\\b\\"},
        {L"\\\\?\\C:\\a", L"\\\\?\\C:\\a", L"\\\\?\\C:\\a", L"\\\\?\\C:\\a\\"},
        {L"\\\\srv", L"\\\\srv", L"\\\\srv", L"\\\\srv\\"},
        {L"\\\\srv\\share", L"\\\\srv\\share\\", L"\\\\srv\\share\\", L"\\\\srv\\share\\"},
        {L"\\\\?\\unc\\srv\\share\\x\\", L"\\\\?\\UNC\\srv\\share\\x\\", L"\\\\?\\UNC\\srv\\share\\x",
         L"\\\\?\\UNC\\srv\\share\\x\\"},
        {L"\\\\?\\Volume{x}\\a\\", L"\\\\?\\Volume{x}\\a\\", L"\\\\?\\Volume{x}\\a", L"\\\\?\\Volume{x}\\a\\"},
        {L"\\a\\b", L"\\a\\b", L"\\a\\b", L"\\a\\b\\"},
        {L"a\\\\b\\", L"a\\b\\", L"a\\b", L"a\\b\\"},
        {L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "path #" << (&c - cases));
        std::wstring path = c.path;
        path_parts parts;
        ASSERT_TRUE(parse_path(path, parts));
        EXPECT_EQ(format_path(parts), c.as_parsed);
        EXPECT_EQ(format_path(parts, path_end::without_backslash), c.without);
        EXPECT_EQ(format_path(parts, path_end::with_backslash), c.with);
    }
    EXPECT_EQ(format_path(path_parts{}), L"");
}

// Formatting must be a fixed point: the reparsed text keeps type, prefix and components, and
// formatting it again gives the same text.
TEST(path, formatted_paths_parse_back_to_the_same_parts)
{
    for (std::wstring path : {L"C:\\a\\b\\", L"\\\\?\\UNC\\s\\t\\u", L"\\\\s\\t\\u\\v", L"\\\\?\\Volume{x}\\y", L"\\x"}) {
        path_parts parts;
        ASSERT_TRUE(parse_path(path, parts));
        std::wstring again = format_path(parts);
        path_parts reparsed;
        ASSERT_TRUE(parse_path(again, reparsed));
        EXPECT_EQ(reparsed.type, parts.type);
        EXPECT_EQ(reparsed.prefix, parts.prefix);
        EXPECT_EQ(texts(reparsed.components), texts(parts.components));
        EXPECT_EQ(format_path(reparsed), again);
    }
}

// Only unprefixed drive and network paths convert, and ".." at the top is dropped, e.g.
// "C:\..\..\x" becomes "\\?\C:\x" and "C:\a\.." becomes the root "\\?\C:\".
TEST(path, long_form_table)
{
    const struct {
        const wchar_t* path;
        bool converted;
        const wchar_t* out;
    } cases[] = {
        {L"C:\\a", true, L"\\\\?\\C:\\a"},
        {L"C:/a/b", true, L"\\\\?\\C:\\a\\b"},
        {L"c:\\", true, L"\\\\?\\c:\\"},
        {L"\\\\srv\\share\\x", true, L"\\\\?\\UNC\\srv\\share\\x"},
        {L"\\\\srv/share/x", true, L"\\\\?\\UNC\\srv\\share\\x"},
        // The long form is not normalised by the system: dots and doubled separators are resolved here.
        {L"C:\\dl\\..\\pkg.exe", true, L"\\\\?\\C:\\pkg.exe"},
        {L"C:\\a\\.\\b\\\\c\\", true, L"\\\\?\\C:\\a\\b\\c\\"},
        {L"C:\\..\\..\\x", true, L"\\\\?\\C:\\x"},
        {L"C:\\a\\..", true, L"\\\\?\\C:\\"},
        {L"\\\\srv\\share\\a\\..\\..\\b", true, L"\\\\?\\UNC\\srv\\share\\b"},
        {L"\\\\?\\C:\\a", false, L""},
        {L"\\\\.\\pipe\\x", false, L""},
        {L"a\\b", false, L""},
        {L"\\a\\b", false, L""},
        {L"C:a", false, L""},
        {L"C:", false, L""},
        {L"", false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "path #" << (&c - cases));
        // Starting from "stale" shows that a failed conversion empties the output.
        std::wstring out = L"stale";
        EXPECT_EQ(to_long_path(c.path, out), c.converted);
        EXPECT_EQ(out, c.out);
    }
}

// Resolution works in place on views: "." is dropped, ".." removes the previous name or is dropped
// at the top, and names that merely contain dots, such as "..." or ".c", stay.
TEST(path, dot_components_table)
{
    const struct {
        std::vector<std::wstring> names;
        std::vector<std::wstring> resolved;
    } cases[] = {
        {{L"a", L"..", L"b"}, {L"b"}},
        {{L"a", L".", L"b"}, {L"a", L"b"}},
        {{L"..", L"..", L"x"}, {L"x"}},
        {{L"a", L"b", L"..", L"..", L"..", L"c"}, {L"c"}},
        {{L"a", L".."}, {}},
        {{L"."}, {}},
        {{L"a.", L"...", L"..b", L".c"}, {L"a.", L"...", L"..b", L".c"}},
        {{L"a", L"b", L".", L"..", L"c", L"."}, {L"a", L"c"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
        // The views point into c.names, which lives for the whole iteration.
        std::vector<std::wstring_view> views(c.names.begin(), c.names.end());
        resolve_dot_components(views);
        EXPECT_EQ(texts(views), c.resolved);
    }
}

// A backslash is added only when the text does not already end in a separator of either kind;
// empty text stays empty.
TEST(path, with_backslash_table)
{
    const struct {
        const wchar_t* path;
        const wchar_t* out;
    } cases[] = {
        {L"", L""}, {L"C:", L"C:\\"}, {L"C:\\a", L"C:\\a\\"}, {L"C:\\a\\", L"C:\\a\\"}, {L"C:/a/", L"C:/a/"}, {L"a", L"a\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(with_backslash(c.path), c.out);
}

TEST(path, name_validity_of_every_ascii_unit)
{
    const std::wstring forbidden = L"<>:\"/\\|?*";
    // Each ASCII unit is placed between "a" and "b" so it is tested inside a name: units below 32
    // and the nine listed characters are invalid, every other one valid.
    for (wchar_t unit = 0; unit < 128; ++unit) {
        bool expected = unit >= 32 && forbidden.find(unit) == std::wstring::npos;
        EXPECT_EQ(is_valid_name(std::wstring(L"a") + unit + L"b"), expected) << "unit " << static_cast<int>(unit);
    }
    // Units above ASCII, look-alikes of the slash and question mark included, are valid, and so is
    // an empty name.
    for (wchar_t unit : {L'\u0080', L'\u00ff', L'\u2215', L'\uff1f', L'\ufffd'})
        EXPECT_TRUE(is_valid_name(std::wstring(1, unit)));
    EXPECT_TRUE(is_valid_name(L""));
}

TEST(path, simple_lower_case_mapping)
{
    const struct {
        wchar_t unit;
        wchar_t lower;
    } cases[] = {
        {L'A', L'a'}, {L'Z', L'z'}, {L'a', L'a'}, {L'@', L'@'}, {L'[', L'['}, {L'\u00c0', L'\u00e0'},
        {L'\u00d7', L'\u00d7'}, {L'\u0100', L'\u0101'}, {L'\u0101', L'\u0101'}, {L'\u0130', L'i'}, {L'\u0178', L'\u00ff'},
        {L'\u0391', L'\u03b1'}, {L'\u03a3', L'\u03c3'}, {L'\u0410', L'\u0430'}, {L'\u0400', L'\u0450'}, {L'\u0531', L'\u0561'},
        {L'\u1e9e', L'\u00df'}, {L'\u212a', L'k'}, {L'\u212b', L'\u00e5'}, {L'\uff21', L'\uff41'}, {L'\uff41', L'\uff41'},
        {L'\u65e5', L'\u65e5'}, {L'\uffff', L'\uffff'}, {L'\0', L'\0'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(simple_lower(c.unit)), static_cast<int>(c.lower)) << std::hex << static_cast<int>(c.unit);
    // The prefix match ignores case, so "uNc" matches "UNC", but text shorter than the prefix
    // never matches.
    EXPECT_TRUE(starts_with_ignoring_case(L"\\\\?\\uNc\\x", L"\\\\?\\UNC\\"));
    EXPECT_FALSE(starts_with_ignoring_case(L"\\\\?\\UNX\\x", L"\\\\?\\UNC\\"));
    EXPECT_FALSE(starts_with_ignoring_case(L"\\\\?\\UN", L"\\\\?\\UNC\\"));
}

}  // namespace
