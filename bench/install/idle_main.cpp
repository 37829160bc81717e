// The baseline of the install benchmark: a GUI program that does nothing. Its run time under
// Wine is the cost of starting and ending any process there, which every other figure of the
// benchmark is reported over.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    return 0;
}
