#pragma once

// Restricts the DLL search of this process to the system directory, so that a DLL planted in the
// folder the setup was started from (a downloads folder) is never loaded into it.
void restrict_dll_search();
