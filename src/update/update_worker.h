#pragma once
// The thread the update procedure runs on, so that the thread that started it (a window's, or the
// main thread of a run with nothing to show) stays free to wait or to pump messages.
#include <cstdint>

#include "log/api_error.h"
#include "platform/handles.h"

class update_settings;

// Sets the failure mark to "not finished" and starts the procedure on a new thread; thread
// receives its handle, signalled when the procedure has ended. Reports "CreateThread".
[[nodiscard]] bool start_update_worker(update_settings& settings, unique_handle& thread, api_error_cb* cb = nullptr);

// Runs the procedure on a worker and waits for it; answers the failure mark (still "not
// finished" when the worker could not run it).
int32_t run_update_and_wait(update_settings& settings);
