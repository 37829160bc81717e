// The system's signature check alone, as the setup makes it on its own package (see
// verify_trust in src/package/signature.cpp): WinVerifyTrust with the generic verify action, no
// user interface and no revocation checks. Under Wine the first call in a process costs far more
// than the install work of a small package, so the benchmark times this probe on the same file
// and subtracts it.
//
//   install_bench_trust.exe PACKAGE    exit code 0 when the signature verifies, 1 when it does
//                                      not, 2 on a bad command line
#include <windows.h>
// wintrust.h needs the declarations of windows.h first.
#include <softpub.h>
#include <stdlib.h>
#include <wintrust.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // A GUI program (like the setup) has no console to report to: the exit code is the answer.
    if (__argc != 2)
        return 2;

    WINTRUST_FILE_INFO file = {};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = __wargv[1];

    WINTRUST_DATA data = {};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = 0;
    data.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG result = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return result == 0 ? 0 : 1;
}
