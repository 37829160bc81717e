#pragma once
// The thread the install procedure runs on, so that the thread that started it (a window's, or the
// main thread of an unattended run) stays free to wait or to pump messages.
#include "install/install_procedure.h"
#include "log/api_error.h"
#include "platform/handles.h"

// Starts the procedure on a new thread; thread receives its handle, which is signalled when the
// procedure (and its rollback) has ended. Reports "CreateThread".
[[nodiscard]] bool start_install_worker(install_job& job, unique_handle& thread, api_error_cb* cb = nullptr);

// Runs the procedure on a worker and waits for it: an unattended run with nothing to show.
// Answers the success flag.
bool run_install_and_wait(install_job& job);
