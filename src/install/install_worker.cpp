/*
 * Runs install_procedure on a thread of its own. install_thread first turns off WOW64 file system
 * redirection for itself when needed, runs the procedure, restores the redirection, and then posts
 * status_done_message to any status window. run_install_and_wait blocks on that thread and then
 * reads the success flag.
 */
#include "install/install_worker.h"

#include "platform/wow64.h"
#include "setup/settings_sets.h"
#include "setup/setup_context.h"

namespace {

DWORD WINAPI install_thread(void* parameter)
{
    install_job& job = *static_cast<install_job*>(parameter);
    setup_context2& ctx = job.ctx;
    // The redirection is switched per thread: this one starts with it on, like every new thread.
    void* saved = nullptr;
    const bool switched = ctx.wow64 && disable_fs_redirection(saved, &ctx.errors());
    // If redirection cannot be turned off, the procedure never runs and no done message is posted.
    if (ctx.wow64 && !switched) {
        ctx.log().write(0, "Installation FAILED\n");
        return 1;
    }
    install_procedure(job);
    if (switched)
        (void)revert_fs_redirection(saved, &ctx.errors());
    if (const HWND window = job.status.window.load())
        PostMessageW(window, status_done_message, 0, 0);
    return 0;
}

}  // namespace

bool start_install_worker(install_job& job, unique_handle& thread, api_error_cb* cb)
{
    thread.reset(CreateThread(nullptr, 0, install_thread, &job, 0, nullptr));
    if (!thread) {
        VX_REPORT(cb, "CreateThread", GetLastError());
        return false;
    }
    return true;
}

bool run_install_and_wait(install_job& job)
{
    unique_handle thread;
    if (!start_install_worker(job, thread, &job.ctx.errors()))
        return false;
    WaitForSingleObject(thread.get(), INFINITE);
    // The flag decides success, not the exit code: the thread answers 0 whenever the procedure
    // ran.
    return job.settings.succeeded.load();
}
