/*
 * Wraps the WOW64 entry points looked up by the resolver: the process query and the thread's
 * file-system redirection switch. Each reports through cb when its entry point is missing or the
 * call fails. disable_fs_redirection comes first, and the value it saves goes unchanged to
 * revert_fs_redirection on the same thread, since redirection is switched per thread.
 */
#include "platform/wow64.h"

#include <windows.h>

#include "platform/entry_points.h"

namespace {

// The two redirection calls came with Windows XP x64 and Server 2003 SP1: present together or
// not at all.
const entry_points* redirection_api(api_error_cb* cb)
{
    resolve_entry_points();
    const entry_points& table = system_entry_points();
    // Either entry point missing counts as both missing, so a caller never gets one without the
    // other.
    if (!table.Wow64DisableWow64FsRedirection || !table.Wow64RevertWow64FsRedirection) {
        VX_REPORT(cb, "$GetProcAddress", check_failed, "Wow64FsRedirectionApi");
        return nullptr;
    }
    return &table;
}

}  // namespace

bool is_wow64(api_error_cb* cb)
{
    resolve_entry_points();
    const auto query = system_entry_points().IsWow64Process;
    if (!query) {
        VX_REPORT(cb, "$GetProcAddress", check_failed, "IsWow64Process");
        return false;
    }
    BOOL wow64 = FALSE;
    if (!query(GetCurrentProcess(), &wow64)) {
        VX_REPORT(cb, "IsWow64Process", GetLastError());
        return false;
    }
    return wow64 != FALSE;
}

bool disable_fs_redirection(void*& saved, api_error_cb* cb)
{
    // Cleared first, so a failure leaves no value from an earlier call.
    saved = nullptr;
    const entry_points* api = redirection_api(cb);
    if (!api)
        return false;
    if (!api->Wow64DisableWow64FsRedirection(&saved)) {
        VX_REPORT(cb, "Wow64DisableWow64FsRedirection", GetLastError());
        return false;
    }
    return true;
}

bool revert_fs_redirection(void* saved, api_error_cb* cb)
{
    const entry_points* api = redirection_api(cb);
    if (!api)
        return false;
    if (!api->Wow64RevertWow64FsRedirection(saved)) {
        VX_REPORT(cb, "Wow64RevertWow64FsRedirection", GetLastError());
        return false;
    }
    return true;
}
