#pragma once
// The setup's side of the relaunch handshake with running instances of the application: while
// the event is set they shut down and release the executable; once it is reset they start again.
// The instances own the event; the setup only opens, sets, resets and closes it.
#include <string>

#include "log/api_error.h"
#include "platform/handles.h"

class relaunch_signal {
public:
    relaunch_signal() = default;
    relaunch_signal(const relaunch_signal&) = delete;
    relaunch_signal& operator=(const relaunch_signal&) = delete;
    // Instances are never left stopped: an open event is reset when the signal goes away.
    ~relaunch_signal() { release(); }

    // Opens the event of the executable's instances. False when none runs (no event) or the
    // executable's identity cannot be read; neither is a failure of the caller.
    bool open(const std::wstring& exe_path, api_error_cb* cb);
    bool is_open() const { return event_.valid(); }
    // Asks the instances to let go of the executable. Reports "SetEvent".
    void ask_to_let_go(api_error_cb* cb);
    // Resets the event, so that the instances start again, and closes it.
    void release();

private:
    unique_handle event_;
};
