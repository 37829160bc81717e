#include "platform/dll_search.h"

#include <windows.h>

#include "platform/entry_points.h"

void restrict_dll_search()
{
    // Neither call exists on every supported system (SetDefaultDllDirectories needs Windows 7
    // with KB2533623 or later, SetDllDirectoryW XP SP1), so both come from the entry-point table,
    // whose filling loads nothing.
    resolve_entry_points();
    const entry_points& table = system_entry_points();
    if (table.SetDefaultDllDirectories && table.SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        return;
    // Older systems: at least take the current directory out of the search.
    if (table.SetDllDirectoryW)
        table.SetDllDirectoryW(L"");
}
