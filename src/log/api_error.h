#pragma once
#include <string>

#include "log/fatal.h"

// Codes of the program's own checks, reported under names beginning with '$'.
constexpr unsigned long check_failed = 12345;
constexpr unsigned long check_failed_2 = 12346;
constexpr unsigned long check_failed_3 = 12347;
// A report with no error code prints "failed" alone.
constexpr unsigned long no_error_code = 0xFFFFFFFFUL;

// One failed system call or check: the call's name, its error code and a short detail text.
struct api_error {
    std::string api;
    unsigned long code = 0;
    std::string details;
};

// "<api>() failed with <code>[, <details>]": decimal below 0x10000000, "0x%08lX" above,
// "failed" alone for no_error_code. An empty name is a programming error.
std::string describe(const api_error& record);

// The failure callback that every fallible operation takes last. Reporting never fails and never
// changes the outcome of the operation that reports.
class api_error_cb {
public:
    api_error_cb() = default;
    api_error_cb(const api_error_cb&) = delete;
    api_error_cb& operator=(const api_error_cb&) = delete;
    virtual ~api_error_cb() = default;

    virtual void on_error(const api_error& record) = 0;

    // Details formatted from the format and its arguments; none for a null or empty format.
    void report(const char* api, unsigned long code, const char* format, ...) VX_PRINTF(4, 5);

    void report(const char* api, unsigned long code);
    void report(const char* api, unsigned long code, unsigned long number);
    void report(const char* api, unsigned long code, unsigned long number, const std::wstring& text);
    // A check of the program's own, always with code 12345: details "<number> <a> <b>".
    void report_check(const char* api, unsigned long number, const std::wstring& a, const std::wstring& b);
    void report(const char* api, unsigned long code, const std::string& text);
    void report(const char* api, unsigned long code, const std::wstring& text);
    void report(const char* api, unsigned long code, const std::wstring& a, const std::wstring& b);
    void report(const char* api, unsigned long code, const wchar_t* text);
    void report(const char* api, unsigned long code, const wchar_t* a, const wchar_t* b);
};

// Reports through cb when one was given; every platform function takes its callback this way.
#define VX_REPORT(cb, ...) \
    do { if (cb) (cb)->report(__VA_ARGS__); } while (0)
