#include "log/fatal.h"

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#endif

void fatal_error(const char* what)
{
    std::fprintf(stderr, "fatal: %s\n", what);
    std::fflush(stderr);
#if defined(_WIN32)
    OutputDebugStringA(what);
    // abort() of the C runtime may raise an error dialog on some systems; an unattended
    // setup must never sit on a dialog, so the process ends here with a fixed code.
    TerminateProcess(GetCurrentProcess(), 3);
#endif
    std::abort();
}
