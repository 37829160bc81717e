/*
 * Checks the text describe() gives for an api_error record and the details each report() form of
 * collect_errors builds from its arguments.
 */
#include <gtest/gtest.h>

#include <vector>

#include "log/api_error.h"
#include "support/error_collector.h"

namespace {

TEST(api_error, record_texts)
{
    // Code 0xFFFFFFFF prints no code; codes from 0x10000000 up print in hex, lower ones in
    // decimal; empty details add no comma.
    const struct {
        api_error record;
        const char* text;
    } cases[] = {
        {{"CreateFile", 5, "C:\\x 80000000"}, "CreateFile() failed with 5, C:\\x 80000000"},
        {{"$IsFile", 12345, "C:\\dir"}, "$IsFile() failed with 12345, C:\\dir"},
        {{"CheckFileWrite", 0xFFFFFFFFUL, "100"}, "CheckFileWrite() failed, 100"},
        {{"$208", 0x80096004UL, ""}, "$208() failed with 0x80096004"},
        {{"X", 0x0FFFFFFFUL, ""}, "X() failed with 268435455"},
        {{"X", 0x10000000UL, ""}, "X() failed with 0x10000000"},
        {{"X", 0xFFFFFFFEUL, ""}, "X() failed with 0xFFFFFFFE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(c.record), c.text);
}

TEST(api_error, convenience_forms_build_their_details)
{
    collect_errors cb;
    cb.report("A", 1);
    cb.report("B", 2, 7UL);
    cb.report("C", 3, 8UL, std::wstring(L"p\u00e9"));
    // report_check records code 12345 and joins its arguments with spaces, as records[3] shows.
    cb.report_check("$D", 9UL, std::wstring(L"x"), std::wstring(L"y"));
    cb.report("E", 4, std::string("narrow"));
    cb.report("F", 5, L"wide");
    cb.report("G", 6, L"a", L"b");
    // A null narrow string gives no details, so describe() ends after the code.
    cb.report("H", 7, static_cast<const char*>(nullptr));
    // An empty format on purpose: the report must then carry no details.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-zero-length"
    cb.report("I", 8, "");
#pragma GCC diagnostic pop
    ASSERT_EQ(cb.records.size(), 9u);
    EXPECT_EQ(cb.records[0].details, "");
    EXPECT_EQ(cb.records[1].details, "7");
    EXPECT_EQ(cb.records[2].details, "8 p\xC3\xA9");
    EXPECT_EQ(cb.records[3].code, 12345u);
    EXPECT_EQ(cb.records[3].details, "9 x y");
    EXPECT_EQ(cb.records[4].details, "narrow");
    EXPECT_EQ(cb.records[5].details, "wide");
    EXPECT_EQ(cb.records[6].details, "a b");
    EXPECT_EQ(describe(cb.records[7]), "H() failed with 7");
    EXPECT_EQ(describe(cb.records[8]), "I() failed with 8");
}

TEST(api_error, details_with_percent_are_not_a_format)
{
    collect_errors cb;
    // The path is stored as given: the %s inside it is not expanded.
    cb.report("CreateFile", 2, std::wstring(L"C:\\100%s\\x"));
    EXPECT_EQ(cb.records.at(0).details, "C:\\100%s\\x");
}

TEST(api_error_death, empty_name_aborts)
{
    // A record with an empty name makes describe() end the process.
    EXPECT_DEATH(describe(api_error{}), "");
}

}  // namespace
