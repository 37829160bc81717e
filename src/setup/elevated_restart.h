#pragma once
// Handing a job to an elevated copy of the setup: the settings go into a held settings file, the
// program starts itself with "runas" and "--elevating --install|--update <file>", and waits for the
// copy without a time limit. A program on a network drive first copies itself to the local
// application data, so that the elevated copy (another logon session) can start at all.
#include <windows.h>

#include <string>

#include "ini/ini_store.h"
#include "log/api_error.h"

class setup_context2;
class install_settings;
class update_settings;

// The copy's outcome beside the restart's own bool: whether it ran, and its exit code.
struct restart_outcome {
    bool ran = false;
    DWORD exit_code = 0;
};

// "--console " when the console is open, then "--package <path> " when the package is not this
// program itself, then "--log <path> " when the run writes a log file.
std::wstring restart_tail(const setup_context2& ctx);

// True when the elevated copy was started, has ended and its exit code is in outcome (whatever it
// achieved). A start without a process handle, or a copy whose exit code cannot be read, is a
// failure: nothing tells whether the copy did the job, nor (without a handle) when it is done with
// the settings file.
[[nodiscard]] bool restart_elevated(const std::wstring& self, const std::wstring& arguments, const ini_store& store,
                                    restart_outcome& outcome, api_error_cb* cb = nullptr);
// Both write "Restarting as Administrator..." and the settings handed over, one line each, to the
// run's log before the copy starts.
[[nodiscard]] bool restart_for_install(setup_context2& ctx, const install_settings& settings,
                                       restart_outcome& outcome);
[[nodiscard]] bool restart_for_update(setup_context2& ctx, const update_settings& settings, restart_outcome& outcome);

// Whether a program at this path must be copied to a local disk before the elevated start: it
// lies on a network share or on a drive the system reports as remote.
bool runs_from_network(const std::wstring& path);
