#include "setup/run/direct_run.h"

#include "package/archive_reader.h"
#include "platform/file_version.h"
#include "setup/elevated_restart.h"
#include "setup/exit_codes.h"
#include "setup/run/setup_app.h"
#include "setup/run/wizard_run.h"
#include "setup/validation_message.h"
#include "ui/message_box.h"
#include "ui/validate_window.h"

namespace {

// Failures before any window exists: OK button and warning icon.
void show_failure(const std::wstring& text)
{
    (void)message_box(text, mb_ok | mb_icon_warning);
}

int run_update_branch(setup_app& app)
{
    // Updating an installed copy comes with the update engine; until then nothing is changed,
    // and the log says why the run ends without an update.
    app.context.log().write(3, "Running in 'update' mode...\n");
    app.context.log().write(0, "Updating is not supported by this build\n");
    return exit_update_failed;
}

int run_install_branch(setup_app& app)
{
    setup_context2& ctx = app.context;
    ctx.log().write(3, "Running in 'install' mode...\n");
    if (ctx.ui_mode == ui_interactive) return run_install_wizard(app, true);
    if (app.install.as_admin && ctx.needs_elevation) {
        // The elevated copy does the job; its exit code is this run's, so that a deployment tool
        // learns whether the installation happened, not just that the hand-over did.
        restart_outcome outcome;
        if (!restart_for_install(ctx, app.install, outcome))
            return exit_install_restart_failed;
        return static_cast<int>(outcome.exit_code);
    }
    app.install.path = app.install.as_admin ? ctx.path_admin : ctx.path_user;
    return run_install_wizard(app, false);
}

}  // namespace

int run_direct(setup_app& app)
{
    setup_context2& ctx = app.context;

    if (ctx.ui_mode < ui_hidden) show_validation_window();
    std::wstring message;
    if (!validate_package(ctx, message)) {
        close_validation_window();
        show_failure(message);
        return exit_validation_failed;
    }
    if (!ctx.disable_fs_redirection()) {
        close_validation_window();
        show_failure(L"Failed to set up file system redirect");
        return exit_redirection_failed;
    }
    ctx.log().write(3, "Extracting license.rtf...\n");
    if (!extract_file(ctx.files, L"license.rtf", app.install.license_text, &ctx.errors())) {
        close_validation_window();
        show_failure(L"Failed to extract license.rtf");
        return exit_extraction_failed;
    }
    close_validation_window();

    // Only an executable named with -e is found for now: detecting a registered installation
    // comes with the update engine, so without -e the install branch always runs.
    if (!app.update.this_exe.empty() &&
        !read_file_version(app.update.this_exe.c_str(), app.update.version, &ctx.errors()))
        return exit_extraction_failed;

    if (!app.update.version.is_zero())
        return run_update_branch(app);
    return run_install_branch(app);
}
