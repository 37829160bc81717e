#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>

#include "log/fatal.h"
#include "log/ref_counted.h"

// A line sink. write() builds the level prefix ("<level char> ") and hands it to vwrite(), which
// a wrapping logger may extend (the time stamp) before passing it to the logger it wraps.
// Messages carry their own "\n"; loggers add no line end.
class logger : public ref_counted {
public:
    void write(int level, const char* format, ...) VX_PRINTF(3, 4);
    virtual void vwrite(std::string& prefix, const char* format, va_list args) = 0;
};

// The one level character of a line: "0123 ?-" indexed by 0..4, 5 above 4, 6 below 0.
char level_char(int level);

// Discards everything; the default logger of the whole run. Its count never changes, so it may be
// handed around and released freely.
class a_null_logger final : public logger {
public:
    a_null_logger();
    ~a_null_logger() override;
    void add_ref() override {}
    bool release() override { return false; }
    void vwrite(std::string&, const char*, va_list) override {}
};

extern a_null_logger null_logger;

inline bool is_null_logger(const logger* l) { return l == &null_logger; }

// Writes prefix and message to a C stream. Closes the stream when destroyed unless it is stdout.
class std_fh_logger final : public logger {
public:
    std_fh_logger(FILE* stream, bool no_prefix);
    ~std_fh_logger() override;
    void vwrite(std::string& prefix, const char* format, va_list args) override;

private:
    FILE* stream_;
    bool no_prefix_;
};

// Keeps every line (prefix and message) in memory: the lines of a run's first moments, before
// their file is known, and the lines tests check.
class memory_logger : public logger {
public:
    void vwrite(std::string& prefix, const char* format, va_list args) override;

    std::string text;
};

// Hands every line to two loggers (the console and the log file), each with its own copy of the
// prefix and of the arguments.
class tee_logger final : public logger {
public:
    // Takes its own references on both.
    tee_logger(logger* first, logger* second);
    void vwrite(std::string& prefix, const char* format, va_list args) override;

private:
    ref_ptr<logger> first_;
    ref_ptr<logger> second_;
};

// The local time of one line; the bias is the zone's base bias in minutes (UTC = local + bias).
struct local_time {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    long bias_minutes = 0;
};
using local_time_source = local_time (*)();

// "2026.12.13 01:02:03.004 (UTC+1) ": the offset is the base bias in whole hours, truncated
// toward zero, so daylight saving never shows and half-hour zones show the whole hours.
std::string format_time_stamp(const local_time& t);

// Puts the local time stamp in front of every line and forwards to the inner logger.
class time_logger final : public logger {
public:
    // Takes its own reference on inner.
    time_logger(logger* inner, local_time_source clock);
    void vwrite(std::string& prefix, const char* format, va_list args) override;

private:
    ref_ptr<logger> inner_;
    local_time_source clock_;
};

#if defined(_WIN32)
// The system's local time and time-zone base bias.
local_time system_local_time();
// A new time_logger (count 1) over the system clock.
time_logger* make_time_logger(logger* inner);
#endif
