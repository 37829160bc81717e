#include <gtest/gtest.h>

#include "log/api_error_logger.h"
#include "log/format.h"
#include "support/capture_logger.h"

namespace {

TEST(api_error_logger, remembers_the_last_failure_even_without_a_logger)
{
    api_error_logger errors;
    errors.report("CreateFile", 5, L"C:\\a");
    errors.report("$IsFile", 12345, L"C:\\b");
    EXPECT_EQ(describe(errors.last()), "$IsFile() failed with 12345, C:\\b");
}

TEST(api_error_logger, logs_every_failure_at_level_0_once_a_logger_is_set)
{
    api_error_logger errors;
    auto* log = new capture_logger;
    errors.set_logger(log);
    errors.set_logger(log);  // the same logger again keeps it alive
    errors.report("RegOpenKeyEx", 2, L"Software\\X");
    errors.report("CheckFileWrite", no_error_code, 100UL);
    EXPECT_EQ(log->text, "0 RegOpenKeyEx() failed with 2, Software\\X\n0 CheckFileWrite() failed, 100\n");
    errors.set_logger(nullptr);  // back to the null logger: nothing more is written
    errors.report("X", 1);
    EXPECT_EQ(log->count("X()"), 0u);
    EXPECT_TRUE(log->release());  // the failure logger gave its reference back
}

// The failure logger holds one reference while it is set and gives it back when replaced or
// destroyed, whichever comes first.
TEST(api_error_logger, gives_its_reference_back_when_destroyed)
{
    auto* log = new capture_logger;
    {
        api_error_logger errors;
        errors.set_logger(log);
        errors.set_logger(log);
        errors.report("CreateFile", 5);
    }
    EXPECT_EQ(log->text, "0 CreateFile() failed with 5\n");
    EXPECT_TRUE(log->release());  // the creator's reference was the last
}

TEST(format_wide, buffer_limit_and_plain_copy)
{
    std::wstring exactly(1024, L'x');
    EXPECT_EQ(format(L"%s", exactly.c_str()), exactly);
    EXPECT_EQ(format(L"%ls", std::wstring(1023, L'y').c_str()), std::wstring(1023, L'y'));
    EXPECT_EQ(format(L"%ls!", exactly.c_str()), L"");
    std::wstring big(5000, L'z');
    EXPECT_EQ(format(L"%s", big.c_str()), big);
    EXPECT_EQ(format(L"%hs and %ls: %d", "narrow", L"wide", 7), L"narrow and wide: 7");
}

}  // namespace
