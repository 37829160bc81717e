/*
 * write() builds the level prefix and passes it to the virtual vwrite(). There, a time_logger
 * inserts a time stamp and forwards the line, a tee_logger splits each line between two loggers,
 * and the stream and memory loggers write it out. Wrapping loggers hold counted references to the
 * loggers they forward to.
 */
#include "log/logger.h"

#include <cstdio>
#include <cstring>

a_null_logger null_logger;

a_null_logger::a_null_logger() = default;

a_null_logger::~a_null_logger()
{
    // The static instance is never released; clear its count so the base check holds at exit.
    count_.store(0);
}

char level_char(int level)
{
    // Level 4 maps to a space, 7 to '?' and -1 to '-'; the two range checks keep every index
    // inside the seven characters.
    static const char chars[] = "0123 ?-";
    if (level < 0)
        return chars[6];
    if (level > 4)
        return chars[5];
    return chars[level];
}

void logger::write(int level, const char* format, ...)
{
    std::string prefix;
    prefix.reserve(64);
    prefix += level_char(level);
    prefix += ' ';
    va_list args;
    va_start(args, format);
    vwrite(prefix, format, args);
    va_end(args);
}

std_fh_logger::std_fh_logger(FILE* stream, bool no_prefix) : stream_(stream), no_prefix_(no_prefix) {}

std_fh_logger::~std_fh_logger()
{
    if (stream_ && stream_ != stdout)
        std::fclose(stream_);
}

void std_fh_logger::vwrite(std::string& prefix, const char* format, va_list args)
{
    if (!prefix.empty() && !no_prefix_)
        std::fprintf(stream_, "%s", prefix.c_str());
    std::vfprintf(stream_, format, args);
    // A console stream is unbuffered; a redirected one (a file, a pipe in tests) is flushed per
    // line so that a crash or a hard exit loses nothing already logged.
    std::fflush(stream_);
}

void memory_logger::vwrite(std::string& prefix, const char* format, va_list args)
{
    text += prefix;
    // Measured first, so that a long line (a deep path) is kept whole.
    va_list measure;
    // vsnprintf consumes the list it reads, so the size is taken from a copy and args stays usable
    // for the real write.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return;
    const size_t start = text.size();
    // One byte more for the terminating null that vsnprintf writes; the next resize drops it
    // again, so a 10-character message makes room for 11 bytes and keeps 10.
    text.resize(start + static_cast<size_t>(length) + 1);
    std::vsnprintf(&text[start], static_cast<size_t>(length) + 1, format, args);
    text.resize(start + static_cast<size_t>(length));
}

tee_logger::tee_logger(logger* first, logger* second)
    : first_(ref_ptr<logger>::share(first)), second_(ref_ptr<logger>::share(second))
{
    VX_ASSERT(first_ && second_, "tee_logger needs two loggers");
}

void tee_logger::vwrite(std::string& prefix, const char* format, va_list args)
{
    // The first logger gets a copy because a wrapping logger edits the prefix in place
    // (time_logger inserts its stamp), and the second must still see it unchanged; args likewise
    // reaches the first only as a copy.
    std::string first_prefix = prefix;
    va_list first_args;
    va_copy(first_args, args);
    first_->vwrite(first_prefix, format, first_args);
    va_end(first_args);
    second_->vwrite(prefix, format, args);
}

std::string format_time_stamp(const local_time& t)
{
    char buffer[128];
    // A bias of -60 gives UTC+1, and -330 gives +5 because the division truncates.
    long offset = -t.bias_minutes / 60;
    int n = std::snprintf(buffer, sizeof buffer, "%04u.%02u.%02u %02u:%02u:%02u.%03u (UTC%+d) ", t.year, t.month,
                          t.day, t.hour, t.minute, t.second, t.millis, static_cast<int>(offset));
    if (n < 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

time_logger::time_logger(logger* inner, local_time_source clock) : inner_(ref_ptr<logger>::share(inner)), clock_(clock)
{
    VX_ASSERT(inner_, "time_logger needs an inner logger");
    VX_ASSERT(clock_ != nullptr, "time_logger needs a clock");
}

void time_logger::vwrite(std::string& prefix, const char* format, va_list args)
{
    prefix.insert(0, format_time_stamp(clock_()));
    inner_->vwrite(prefix, format, args);
}
