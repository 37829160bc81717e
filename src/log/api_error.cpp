/*
 * Turns a failure record into a log line and builds records for the callback. Every report
 * overload converts its arguments to UTF-8 details and ends in the variadic report, which hands
 * the record to on_error.
 */
#include "log/api_error.h"

#include "log/format.h"
#include "log/utf8.h"

std::string describe(const api_error& record)
{
    VX_ASSERT(!record.api.empty(), "failure record without a name");
    std::string text = record.api + "() ";
    // Code 5 gives "failed with 5" and 0x80000001 gives "failed with 0x80000001". no_error_code is
    // tested first because it would otherwise print in hex.
    if (record.code == no_error_code)
        text += "failed";
    else if (record.code < 0x10000000UL)
        text += format("failed with %lu", record.code);
    else
        text += format("failed with 0x%08lX", record.code);
    if (!record.details.empty()) {
        text += ", ";
        text += record.details;
    }
    return text;
}

void api_error_cb::report(const char* api, unsigned long code, const char* fmt, ...)
{
    api_error record;
    record.api = api;
    record.code = code;
    if (fmt && *fmt) {
        va_list args;
        va_start(args, fmt);
        record.details = vformat(fmt, args);
        va_end(args);
    }
    on_error(record);
}

void api_error_cb::report(const char* api, unsigned long code)
{
    // The cast keeps the null format from being ambiguous between the const char* and const
    // wchar_t* overloads.
    report(api, code, static_cast<const char*>(nullptr));
}

void api_error_cb::report(const char* api, unsigned long code, unsigned long number)
{
    report(api, code, "%lu", number);
}

void api_error_cb::report(const char* api, unsigned long code, unsigned long number, const std::wstring& text)
{
    report(api, code, "%lu %s", number, to_utf8(text).c_str());
}

void api_error_cb::report_check(const char* api, unsigned long number, const std::wstring& a, const std::wstring& b)
{
    report(api, check_failed, "%lu %s %s", number, to_utf8(a).c_str(), to_utf8(b).c_str());
}

void api_error_cb::report(const char* api, unsigned long code, const std::string& text)
{
    // The "%s" format takes vformat's whole-copy path, so a long text is not emptied by the
    // 1,024-unit buffer. The multi-argument forms can be emptied.
    report(api, code, "%s", text.c_str());
}

void api_error_cb::report(const char* api, unsigned long code, const std::wstring& text)
{
    report(api, code, "%s", to_utf8(text).c_str());
}

void api_error_cb::report(const char* api, unsigned long code, const std::wstring& a, const std::wstring& b)
{
    report(api, code, "%s %s", to_utf8(a).c_str(), to_utf8(b).c_str());
}

void api_error_cb::report(const char* api, unsigned long code, const wchar_t* text)
{
    report(api, code, "%s", to_utf8(text).c_str());
}

void api_error_cb::report(const char* api, unsigned long code, const wchar_t* a, const wchar_t* b)
{
    report(api, code, "%s %s", to_utf8(a).c_str(), to_utf8(b).c_str());
}
