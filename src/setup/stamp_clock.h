#pragma once
#include <windows.h>

// The creation stamp of this moment (the system time, UTC), for files and registry keys.
FILETIME current_creation_stamp();
