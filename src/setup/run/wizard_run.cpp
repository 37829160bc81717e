#include "setup/run/wizard_run.h"

#include "setup/exit_codes.h"
#include "setup/run/setup_app.h"
#include "ui/main_window.h"
#include "ui/page_config.h"
#include "ui/page_install.h"
#include "ui/page_license.h"
#include "ui/page_welcome.h"

int run_install_wizard(setup_app& app, bool all_pages)
{
    setup_context2& ctx = app.context;
    main_window wizard(app.install);
    page_welcome welcome;
    page_license license;
    page_config config;
    page_install progress(app.install, ctx);
    if (all_pages) {
        wizard.add_page(welcome);
        wizard.add_page(license);
        wizard.add_page(config);
    }
    wizard.add_page(progress);
    // Nobody watches a hidden run: the procedure need not wait for its windows to be made.
    if (ctx.ui_mode == ui_hidden) progress.start_early();
    const int result = wizard.run();
    // The elevated copy did the installation: its code says how it went.
    if (config.handed_over().ran) return static_cast<int>(config.handed_over().exit_code);
    if (result == -1 && (ctx.ui_mode == ui_hidden || app.setup_mode != mode_direct)) {
        // No desktop to hold even an invisible window (a service, a session without a display).
        // A hidden run shows nothing anyway, and the elevated copy asks nothing: the procedure
        // runs without one (a hidden run's has already started).
        ctx.log().write(2, "No window can be created; installing without one\n");
        progress.start_early();
        return progress.wait_for_worker() ? exit_success : exit_install_incomplete;
    }
    return app.install.succeeded ? exit_success : exit_install_incomplete;
}
