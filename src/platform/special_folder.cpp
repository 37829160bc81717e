/*
 * Fills path with a shell folder's location, or clears it and reports which of two checks failed.
 */
#include "platform/special_folder.h"

#include <windows.h>
#include <shlobj.h>

bool get_special_folder(int csidl, std::wstring& path, api_error_cb* cb)
{
    path.clear();
    wchar_t buffer[MAX_PATH + 1] = {};
    const unsigned long id = static_cast<unsigned long>(csidl);
    if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE)) {
        VX_REPORT(cb, "SHGetSpecialFolderPath", GetLastError(), id);
        return false;
    }
    if (buffer[0] == L'\0') {
        VX_REPORT(cb, "$CheckSpecialFolderPath", check_failed, id);
        return false;
    }
    // The extra element stays a terminator even if the shell filled all MAX_PATH characters.
    buffer[MAX_PATH] = L'\0';
    path = buffer;
    return true;
}
