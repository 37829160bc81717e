#include <gtest/gtest.h>

#include "platform/version_number.h"

namespace {

TEST(sys_version_number, order_is_part_by_part_major_first)
{
    // Each row is smaller than the next: a later part only counts when the earlier ones are equal,
    // and parts compare as numbers, not as text ("100" > "23").
    const file_version ascending[] = {
        {{0, 0, 0, 0}}, {{0, 0, 0, 1}}, {{1, 0, 0, 0}}, {{1, 81, 23, 0}}, {{1, 81, 23, 7}},
        {{1, 81, 100, 0}}, {{1, 82, 0, 0}}, {{2, 0, 0, 0}}, {{4294967295u, 0, 0, 0}},
    };
    const size_t count = sizeof ascending / sizeof ascending[0];
    for (size_t i = 0; i < count; ++i) {
        for (size_t j = 0; j < count; ++j) {
            SCOPED_TRACE(version_text(ascending[i]) + " vs " + version_text(ascending[j]));
            EXPECT_EQ(ascending[i] < ascending[j], i < j);
            EXPECT_EQ(ascending[i] > ascending[j], i > j);
            EXPECT_EQ(ascending[i] == ascending[j], i == j);
            EXPECT_EQ(ascending[i] != ascending[j], i != j);
        }
    }
}

TEST(sys_version_number, text_and_zero)
{
    EXPECT_EQ(version_text(file_version{{1, 81, 23, 0}}), "1.81.23.0");
    EXPECT_EQ(version_text(file_version{{65535, 0, 4294967295u, 7}}), "65535.0.4294967295.7");
    EXPECT_TRUE(file_version{}.is_zero());
    EXPECT_FALSE((file_version{{0, 0, 0, 1}}.is_zero()));
    EXPECT_EQ((file_version{{3, 4, 5, 6}}.build_part()), 5u);
}

}  // namespace
