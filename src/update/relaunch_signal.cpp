/*
 * Opens the event that running instances named after the executable's file identity, sets it so
 * they let go, then resets and closes it so they restart; without a successful open the other two
 * do nothing.
 */
#include "update/relaunch_signal.h"

#include <windows.h>

#include "platform/fs.h"
#include "update/relaunch_name.h"

bool relaunch_signal::open(const std::wstring& exe_path, api_error_cb* cb)
{
    file_id id;
    if (!get_file_id(exe_path, id, cb))
        return false;
    const std::wstring name = relaunch_event_name(id.volume, id.index_high, id.index_low);
    event_.reset(OpenEventW(EVENT_ALL_ACCESS, FALSE, name.c_str()));
    if (!event_) {
        // No event is the ordinary case: no instance is running.
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            VX_REPORT(cb, "OpenEvent", error, name);
        return false;
    }
    return true;
}

void relaunch_signal::ask_to_let_go(api_error_cb* cb)
{
    if (event_ && !SetEvent(event_.get()))
        VX_REPORT(cb, "SetEvent", GetLastError());
}

void relaunch_signal::release()
{
    if (!event_)
        return;
    (void)ResetEvent(event_.get());
    event_.reset();
}
