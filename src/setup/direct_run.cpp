#include "setup/direct_run.h"

#include "setup/exit_codes.h"
#include "setup/setup_app.h"

int run_direct(setup_app& app)
{
    setup_context2& ctx = app.context;
    // No installed copy can be found or made yet: the install branch ends without success.
    ctx.log().write(3, "Running in 'install' mode...\n");
    return exit_install_incomplete;
}
