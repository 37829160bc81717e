/*
 * Takes the machine-wide run lock, and warns a visible run's user when another run held it through
 * the whole wait.
 */
#include "setup/run/one_run_at_a_time.h"

#include "setup/run_lock.h"
#include "setup/setup_context.h"
#include "ui/message_box.h"

bool wait_for_other_runs(setup_context2& ctx)
{
    if (setup_run_lock().take(ctx.log(), &ctx.errors()))
        return true;
    if (ctx.ui_mode != ui_hidden)
        (void)message_box(L"Another setup or removal of Valmox 2 is running.", mb_ok | mb_icon_warning);
    return false;
}
