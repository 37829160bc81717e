// Validation as the setup run calls it: on the setup context's package path, into its file index,
// through its logger and failure logger; and the messages it makes of a failure.
#include <gtest/gtest.h>

#include <string>

#include "log/load_string.h"
#include "log/utf8.h"
#include "res/resource.h"
#include "setup/setup_context.h"
#include "setup/validation_message.h"
#include "support/capture_logger.h"
#include "support/test_packages.h"

namespace {

// The name is appended to the test-packages folder without a separator.
std::wstring package(const wchar_t* name)
{
    return test_packages_folder() + name;
}

// Every case must log "3 Validating package...". A good package leaves the message empty and the
// index with 7 entries. A failing one logs its failure line and puts the digest line into the
// message.
TEST(validation_context, fills_the_index_or_reports_through_the_context)
{
    const struct {
        const wchar_t* file;
        bool ok;
        const char* log_line;  // the failure line the context's logger received
    } cases[] = {
        {L"good.exe", true, nullptr},
        {L"other-country.exe", false, "0 $107() failed with 12345, DE\n"},
        {L"bad-start-field.exe", false, "0 $ArchiveReadIndex() failed with 12345\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file);
        // A fresh logger and context for each case, with the logger detached at the end of each
        // pass.
        auto log = ref_ptr<capture_logger>::adopt(new capture_logger);
        setup_context2 ctx;
        ctx.set_logger(log.get());
        ctx.package_path = package(c.file);
        std::wstring message;
        EXPECT_EQ(validate_package(ctx, message), c.ok);
        EXPECT_TRUE(log->contains("3 Validating package...\n"));
        if (c.ok) {
            EXPECT_TRUE(message.empty());
            EXPECT_EQ(ctx.files.entries.size(), 7u);
        } else {
            EXPECT_TRUE(log->contains(c.log_line)) << log->text;
            EXPECT_NE(message.find(L"File digest is "), std::wstring::npos);
        }
        ctx.set_logger(nullptr);
    }
}

// The cases show the SHA-2 note only for "$208" with 0x80096004 on the two Server 2003 classes.
// Any other combination gives "<api>() failed with 0x" and eight lowercase hex digits, for example
// 12345 as 0x00003039. The third field of the error is ignored.
TEST(validation_message, failure_text)
{
    const wchar_t* note_start = L"This system is missing support for SHA2 algorithm.\n        See the following KB";
    const struct {
        api_error last;
        windows_class_id windows;
        const wchar_t* text;  // null: the SHA-2 note
    } cases[] = {
        {{"$208", 0x80096004UL, ""}, windows_server_2003, nullptr},
        {{"$208", 0x80096004UL, ""}, windows_server_2003_r2, nullptr},
        {{"$208", 0x80096004UL, ""}, windows_xp, L"$208() failed with 0x80096004"},
        {{"$208", 0x80096004UL, ""}, windows_vista, L"$208() failed with 0x80096004"},
        {{"$208", 0x80096010UL, ""}, windows_server_2003, L"$208() failed with 0x80096010"},
        {{"$304", 0x80096004UL, ""}, windows_server_2003, L"$304() failed with 0x80096004"},
        {{"$ArchiveReadIndex", 12345, "ignored"}, windows_7, L"$ArchiveReadIndex() failed with 0x00003039"},
        {{"X", 0xABCDEF01UL, ""}, windows_10, L"X() failed with 0xabcdef01"},
    };
    for (const auto& c : cases) {
        const std::wstring text = validation_failure_text(c.last, c.windows);
        if (c.text) {
            EXPECT_EQ(text, c.text);
            continue;
        }
        // rfind with start 0 matches only at the beginning, so this checks the note's opening
        // text.
        EXPECT_EQ(text.rfind(note_start, 0), 0u) << to_utf8(text);
        EXPECT_NE(text.find(L"968730"), std::wstring::npos);
        EXPECT_EQ(text.back(), L'\n');
    }
}

// Fields are filled in one pass: inserted text is not scanned again, so a failure of "%h" stays
// literal. An unknown field such as "%x" and a lone "%" are left as they are.
TEST(validation_message, fields_are_filled_in_one_pass)
{
    const struct {
        const wchar_t* text;
        const wchar_t* failure;
        const wchar_t* digest;
        const wchar_t* filled;
    } cases[] = {
        {L"a %f b %h c", L"F", L"H", L"a F b H c"},
        {L"%f%f%h%h", L"1", L"2", L"1122"},
        {L"%h inserted %f", L"%h", L"%f", L"%f inserted %h"},
        {L"100% %x %", L"F", L"H", L"100% %x %"},
        {L"no fields", L"F", L"H", L"no fields"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fill_validation_message(c.text, c.failure, c.digest), c.filled);
}

}  // namespace
