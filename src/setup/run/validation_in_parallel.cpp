/*
 * Runs the package validation on a worker thread while the calling thread warms up the windows,
 * then waits for the worker and answers its result.
 */
#include "setup/run/validation_in_parallel.h"

#include <windows.h>

#include "platform/handles.h"
#include "setup/validation_message.h"
#include "ui/window_warm_up.h"

namespace {

// Lives on the caller's stack, and the unbounded wait keeps it alive until the thread is done with
// it.
struct validation_job {
    setup_context2& ctx;
    std::wstring& message;
    bool valid = false;
};

DWORD WINAPI validation_thread(void* parameter)
{
    auto* job = static_cast<validation_job*>(parameter);
    job->valid = validate_package(job->ctx, job->message);
    return 0;
}

}  // namespace

bool validate_while_warming_up(setup_context2& ctx, std::wstring& message)
{
    validation_job job{ctx, message};
    const unique_handle thread(CreateThread(nullptr, 0, validation_thread, &job, 0, nullptr));
    // Without a thread the check runs here, and the windows are not warmed up.
    if (!thread) return validate_package(ctx, message);
    // Nothing here touches the context: the validation has it to itself until it ends.
    warm_up_windows();
    WaitForSingleObject(thread.get(), INFINITE);
    return job.valid;
}
