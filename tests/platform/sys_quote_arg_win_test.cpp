/*
 * Round-trips quote_arg through the system's CommandLineToArgvW: each quoted text sits between a
 * program name and a following argument, and the parser must hand it back unchanged as exactly one
 * argument. Text the caller quoted yields its unquoted content, and empty text adds no argument at
 * all.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/quote_arg.h"

namespace {

// The arguments after the program name, as the system's own parser reads the line back.
std::vector<std::wstring> parse_back(const std::wstring& line)
{
    int count = 0;
    // The array comes back as one LocalAlloc block, freed below with LocalFree; a null result
    // leaves the vector empty.
    LPWSTR* args = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> parsed;
    if (!args)
        return parsed;
    for (int i = 1; i < count; ++i)
        parsed.emplace_back(args[i]);
    LocalFree(args);
    return parsed;
}

TEST(sys_quote_arg, system_parser_reads_each_quoted_argument_back)
{
    const wchar_t* texts[] = {
        L"C:\\Program Files\\App",      L"C:\\Program Files\\",      L"C:\\a b\\\\",
        L"C:\\App\\a.exe",              L"C:\\a\\",                  L"two  blanks",
        L"\\\\srv\\share name\\f.txt", L"tab\there",               L" ",
        L"\u00e9t\u00e9 caf\u00e9",
    };
    for (const wchar_t* text : texts) {
        const std::wstring line = L"prog.exe " + quote_arg(text) + L" next";
        const std::vector<std::wstring> parsed = parse_back(line);
        ASSERT_EQ(parsed.size(), 2u) << line;
        EXPECT_EQ(parsed[0], text) << line;
        EXPECT_EQ(parsed[1], L"next") << line;
    }
}

TEST(sys_quote_arg, quoted_text_is_left_to_its_author_and_empty_text_adds_nothing)
{
    EXPECT_EQ(parse_back(L"prog.exe " + quote_arg(L"\"C:\\Program Files\\App\"") + L" next"),
              (std::vector<std::wstring>{L"C:\\Program Files\\App", L"next"}));
    // An empty quote_arg result leaves two blanks in a row, which the parser reads as one
    // separator, so only "next" remains.
    EXPECT_EQ(parse_back(L"prog.exe " + quote_arg(L"") + L" next"), (std::vector<std::wstring>{L"next"}));
}

}  // namespace
