#include "setup/run/update_run.h"

#include "setup/run/setup_app.h"
#include "ui/update_window.h"
#include "update/update_procedure.h"
#include "update/update_worker.h"

int32_t run_update_in_window(setup_app& app)
{
    app.update.failure = update_not_finished;
    update_window window(app.update, update_procedure);
    if (window.run() == -1) {
        // No desktop to hold even a hidden window (a service, a session without a display): the
        // procedure runs without one, and there is no message box to show its end either.
        app.context.log().write(2, "No window can be created; updating without one\n");
        return run_update_and_wait(app.update);
    }
    return app.update.failure;
}
