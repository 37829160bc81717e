#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>

#include "log/format.h"

namespace {

TEST(format, fills_the_format)
{
    EXPECT_EQ(format("%s=%lu", "a", 42UL), "a=42");
    EXPECT_EQ(format("no percent"), "no percent");
}

// The Windows build formats with msvcrt, which knows no %llu: 64-bit values go through
// <cinttypes>, which names the conversion each C runtime understands.
TEST(format, sixty_four_bit_values_through_inttypes)
{
    EXPECT_EQ(format("%" PRIu64 " %" PRId64, UINT64_MAX, INT64_MIN), "18446744073709551615 -9223372036854775808");
    EXPECT_EQ(format("%012" PRIx64 "|%s", uint64_t{0x1234567890}, "after"), "001234567890|after");
}

TEST(format, text_longer_than_the_buffer_comes_out_empty)
{
    std::string exactly(1024, 'x');
    std::string longer(1025, 'y');
    EXPECT_EQ(format("%s.", std::string(1023, 'x').c_str()), std::string(1023, 'x') + ".");
    EXPECT_EQ(format("%s!", exactly.c_str()), "");
    EXPECT_EQ(format("[%s]", longer.c_str()), "");
    EXPECT_EQ(format("%s%s", exactly.c_str(), ""), exactly);
}

TEST(format, plain_string_format_copies_any_length)
{
    std::string big(100000, 'z');
    EXPECT_EQ(format("%s", big.c_str()), big);
}

}  // namespace
