#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "log/logger.h"
#include "support/capture_logger.h"

namespace {

local_time fixed_time()
{
    local_time t;
    t.year = 2026;
    t.month = 12;
    t.day = 3;
    t.hour = 4;
    t.minute = 5;
    t.second = 6;
    t.millis = 7;
    t.bias_minutes = -60;
    return t;
}

TEST(logger, level_characters)
{
    const struct {
        int level;
        char c;
    } cases[] = {{-1, '-'}, {0, '0'}, {1, '1'}, {2, '2'}, {3, '3'}, {4, ' '}, {5, '?'}, {7, '?'}, {-100, '-'}};
    for (const auto& c : cases)
        EXPECT_EQ(level_char(c.level), c.c) << c.level;
}

TEST(logger, time_stamp_shows_the_base_bias_in_whole_hours)
{
    const struct {
        long bias;
        const char* offset;
    } cases[] = {{0, "(UTC+0)"}, {-60, "(UTC+1)"}, {-330, "(UTC+5)"}, {300, "(UTC-5)"}, {210, "(UTC-3)"}, {-765, "(UTC+12)"}};
    for (const auto& c : cases) {
        local_time t = fixed_time();
        t.bias_minutes = c.bias;
        EXPECT_EQ(format_time_stamp(t), std::string("2026.12.03 04:05:06.007 ") + c.offset + " ");
    }
}

TEST(logger, time_logger_line_layout)
{
    auto* inner = new capture_logger;
    auto* timed = new time_logger(inner, &fixed_time);
    timed->write(3, "Environment:\n");
    timed->write(4, "detail %d\n", 9);
    EXPECT_EQ(inner->text,
              "2026.12.03 04:05:06.007 (UTC+1) 3 Environment:\n"
              "2026.12.03 04:05:06.007 (UTC+1)   detail 9\n");
    EXPECT_TRUE(timed->release());  // drops its own reference on inner
    EXPECT_TRUE(inner->release());  // the creator's reference was the last
}

// The time logger's hold on its inner logger outlives the creator's reference.
TEST(logger, time_logger_keeps_its_inner_logger_alive)
{
    auto* inner = new capture_logger;
    auto timed = ref_ptr<logger>::adopt(new time_logger(inner, &fixed_time));
    EXPECT_FALSE(inner->release());  // the time logger still holds it
    timed->write(0, "still here\n");
    EXPECT_EQ(inner->count("still here"), 1u);
    timed.reset();  // gives the last reference back: the sanitizers see a leak otherwise
}

TEST(logger, stream_logger_writes_prefix_and_message)
{
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    auto* out = new std_fh_logger(f, false);
    out->write(0, "failed %s\n", "here");
    out->write(7, "odd");
    fflush(f);
    rewind(f);
    char buffer[64] = {};
    size_t n = fread(buffer, 1, sizeof buffer - 1, f);
    EXPECT_EQ(std::string(buffer, n), "0 failed here\n? odd");
    EXPECT_TRUE(out->release());  // closes f
}

TEST(logger, null_logger_is_never_destroyed)
{
    EXPECT_FALSE(null_logger.release());
    null_logger.add_ref();
    null_logger.write(0, "discarded %d\n", 1);
    EXPECT_TRUE(is_null_logger(&null_logger));
}

// A logger whose count a test can break on purpose.
class breakable_logger final : public logger {
public:
    void vwrite(std::string&, const char*, va_list) override {}
    void drop_count() { count_.store(0); }
};

TEST(logger_death, broken_reference_counts_abort)
{
    EXPECT_DEATH(
        {
            breakable_logger l;
            l.drop_count();
            l.add_ref();
        },
        "");
    EXPECT_DEATH(
        {
            breakable_logger l;
            l.drop_count();
            l.release();
        },
        "");
    // Destroyed while its creator still holds the first reference.
    EXPECT_DEATH(delete new breakable_logger, "");
}

}  // namespace

namespace {

TEST(logger, tee_gives_both_loggers_the_same_time_stamped_line)
{
    // The arguments are read once per logger: a tee that handed the same argument list on twice
    // would print garbage (or crash) in the second.
    auto* console = new capture_logger;
    auto* file = new capture_logger;
    auto* tee = new tee_logger(console, file);
    auto* timed = new time_logger(tee, &fixed_time);
    const std::string long_path(3000, 'x');
    timed->write(0, "%s() failed with %d, %s\n", "CreateFile", 5, long_path.c_str());
    const std::string expected = "2026.12.03 04:05:06.007 (UTC+1) 0 CreateFile() failed with 5, " + long_path + "\n";
    EXPECT_EQ(console->text, expected);
    EXPECT_EQ(file->text, expected);
    EXPECT_TRUE(timed->release());
    EXPECT_TRUE(tee->release());
    EXPECT_TRUE(console->release());
    EXPECT_TRUE(file->release());
}

}  // namespace
