/*
 * Checks quote_arg against a fixed table: text with a blank or tab comes back wrapped in quotes
 * with its trailing backslashes doubled, while text without either, empty text and text already
 * holding a quote come back unchanged.
 */
#include <gtest/gtest.h>

#include "platform/quote_arg.h"

namespace {

TEST(sys_quote_arg, table)
{
    const struct {
        const wchar_t* text;
        const wchar_t* quoted;
    } cases[] = {
        {L"C:\\Program Files\\App", L"\"C:\\Program Files\\App\""},
        {L"C:\\Program Files\\", L"\"C:\\Program Files\\\\\""},
        {L"C:\\App\\a.exe", L"C:\\App\\a.exe"},
        {L"\"C:\\Program Files\\App\"", L"\"C:\\Program Files\\App\""},
        {L"say \"hi\"", L"say \"hi\""},
        {L"", L""},
        {L"\\\\srv\\a share\\\\", L"\"\\\\srv\\a share\\\\\\\\\""},
        {L"tab\there", L"\"tab\there\""},
        {L" ", L"\" \""},
        {L"C:\\a\\", L"C:\\a\\"},
    };
    // A failure reports the input's length in UTF-16 units.
    for (const auto& c : cases)
        EXPECT_EQ(quote_arg(c.text), c.quoted) << static_cast<int>(std::wstring(c.text).size());
}

}  // namespace
