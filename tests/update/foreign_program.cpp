// Another company's program with a version resource of its own (foreign_program.rc): what the
// setup must never write over when it is named for an update.
#include <windows.h>

int wmain()
{
    return 0;
}
