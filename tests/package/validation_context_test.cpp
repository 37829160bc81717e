// Validation as the setup run calls it: on the setup context's package path, into its file index,
// through its logger and failure logger.
#include <gtest/gtest.h>

#include <string>

#include "log/load_string.h"
#include "package/validate_package.h"
#include "res/resource.h"
#include "setup/setup_context.h"
#include "support/capture_logger.h"
#include "support/test_packages.h"

namespace {

std::wstring package(const wchar_t* name)
{
    return test_packages_folder() + name;
}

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

}  // namespace
