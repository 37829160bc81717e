/*
 * Runs the update procedure on a thread of its own. The thread turns WOW64 file-system redirection
 * off when needed, runs the procedure and restores the redirection. start_update_worker only
 * launches the thread, while run_update_and_wait also blocks until it ends and then reads the
 * failure mark.
 */
#include "update/update_worker.h"

#include <windows.h>

#include "platform/wow64.h"
#include "setup/settings_sets.h"
#include "setup/setup_context.h"
#include "update/update_procedure.h"

namespace {

DWORD WINAPI update_thread(void* parameter)
{
    update_settings& settings = *static_cast<update_settings*>(parameter);
    setup_context2& ctx = *settings.context;
    // The redirection is switched per thread: this one starts with it on, like every new thread.
    void* saved = nullptr;
    const bool switched = ctx.wow64 && disable_fs_redirection(saved, &ctx.errors());
    if (ctx.wow64 && !switched) {
        ctx.log().write(3, "Update FAILED\n");
        // The procedure is skipped, so the failure mark stays update_not_finished.
        return 0;
    }
    update_procedure(settings);
    if (switched)
        (void)revert_fs_redirection(saved, &ctx.errors());
    return 0;
}

}  // namespace

bool start_update_worker(update_settings& settings, unique_handle& thread, api_error_cb* cb)
{
    // Set before the thread exists, so a waiter never reads a stale mark.
    settings.failure = update_not_finished;
    thread.reset(CreateThread(nullptr, 0, update_thread, &settings, 0, nullptr));
    if (!thread) {
        VX_REPORT(cb, "CreateThread", GetLastError());
        return false;
    }
    return true;
}

int32_t run_update_and_wait(update_settings& settings)
{
    unique_handle thread;
    if (start_update_worker(settings, thread, &settings.context->errors()))
        WaitForSingleObject(thread.get(), INFINITE);
    return settings.failure;
}
