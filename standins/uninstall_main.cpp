// Stand-in for the separate uninstaller carried in demo and test packages: it does nothing and
// reports success, so that the setup program has a real executable to install and register.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    return 0;
}
