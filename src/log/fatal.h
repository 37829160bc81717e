#pragma once
// Programming errors (a broken internal precondition) end the process at once. No input of the
// program can reach these checks.

[[noreturn]] void fatal_error(const char* what);

#define VX_ASSERT(condition, what) \
    do { if (!(condition)) fatal_error(what); } while (0)

#if defined(__MINGW32__)
#define VX_PRINTF(fmt, first) __attribute__((format(__MINGW_PRINTF_FORMAT, fmt, first)))
#else
#define VX_PRINTF(fmt, first) __attribute__((format(printf, fmt, first)))
#endif
