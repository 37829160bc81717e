// The system's signature check alone, exactly as the setup makes it on its own package: the
// program's verify_trust, with wintrust loaded by full path the way the setup loads it. Under
// Wine the first call in a process costs far more than the install work of a small package, so
// the benchmark times this probe on the same file and subtracts it.
//
//   install_bench_trust.exe PACKAGE    exit code 0 when the signature verifies, 1 when it does
//                                      not, 2 on a bad command line
#include <windows.h>

#include <stdlib.h>

#include <string>

#include "package/signature.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // A GUI program (like the setup) has no console to report to: the exit code is the answer.
    if (__argc != 2)
        return 2;
    return verify_trust(std::wstring(__wargv[1])) ? 0 : 1;
}
