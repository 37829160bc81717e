#include "setup/run/direct_run.h"

#include "log/load_string.h"
#include "package/archive_reader.h"
#include "platform/file_version.h"
#include "setup/detection_rules.h"
#include "setup/elevated_restart.h"
#include "setup/exit_codes.h"
#include "setup/install_folder_rule.h"
#include "setup/installation_detection.h"
#include "setup/product.h"
#include "setup/run/one_run_at_a_time.h"
#include "setup/run/setup_app.h"
#include "setup/run/update_run.h"
#include "setup/run/validation_in_parallel.h"
#include "setup/run/wizard_run.h"
#include "setup/validation_message.h"
#include "ui/message_box.h"
#include "ui/validate_window.h"
#include "update/update_procedure.h"

namespace {

// Failures before any window exists: OK button and warning icon. A hidden run is one that nobody
// may be watching: there the box answers OK itself after a minute, and the run ends with its code.
unsigned answer_time_limit(const setup_context2& ctx)
{
    constexpr unsigned unattended_answer_ms = 60000;
    return ctx.ui_mode == ui_hidden ? unattended_answer_ms : 0;
}

void show_failure(const setup_context2& ctx, const std::wstring& text)
{
    (void)message_box(text, mb_ok | mb_icon_warning, nullptr, answer_time_limit(ctx));
}

// Yes is the default: the user started the setup to get the new release.
bool confirm_update(const update_settings& update)
{
    const std::wstring text = fill_in_name(load_string(IDS_UPDATE_QUESTION), update.display_name);
    return message_box(text, mb_yes_no | mb_default_first | mb_to_front) == answer_yes;
}

int run_update_branch(setup_app& app)
{
    setup_context2& ctx = app.context;
    ctx.log().write(3, "Running in 'update' mode...\n");
    if (is_early_beta_service(app.update)) {
        (void)message_box(load_string(IDS_EARLY_BETA_SERVICE), mb_ok | mb_to_front, nullptr, answer_time_limit(ctx));
        return exit_early_beta_service;
    }
    if (ctx.ui_mode == ui_interactive && !confirm_update(app.update))
        return exit_update_declined;
    if (app.update.as_admin && ctx.needs_elevation) {
        restart_outcome outcome;
        if (!restart_for_update(ctx, app.update, outcome))
            return exit_update_restart_failed;
        // Unattended, the copy's exit code is this run's, as for an installation: a deployment
        // tool learns whether the update happened. The user of an interactive run saw the copy's
        // own messages.
        return ctx.ui_mode == ui_interactive ? exit_success : static_cast<int>(outcome.exit_code);
    }
    return run_update_in_window(app) != update_succeeded ? exit_update_failed : exit_success;
}

int run_install_branch(setup_app& app)
{
    setup_context2& ctx = app.context;
    ctx.log().write(3, "Running in 'install' mode...\n");
    // A folder from the command line is refused before anything happens, and is used normalised.
    if (app.folder_given && !accept_install_folder(ctx, app.install.path)) return exit_bad_command_line;
    // The wizard's folder box starts with it.
    if (ctx.ui_mode == ui_interactive) return run_install_wizard(app, true);
    // Chosen before a hand-over: the elevated copy installs where the settings file says.
    if (!app.folder_given) app.install.path = app.install.as_admin ? ctx.path_admin : ctx.path_user;
    if (app.install.as_admin && ctx.needs_elevation) {
        // The elevated copy does the job; its exit code is this run's, so that a deployment tool
        // learns whether the installation happened, not just that the hand-over did.
        restart_outcome outcome;
        if (!restart_for_install(ctx, app.install, outcome))
            return exit_install_restart_failed;
        return static_cast<int>(outcome.exit_code);
    }
    return run_install_wizard(app, false);
}

}  // namespace

int run_direct(setup_app& app)
{
    setup_context2& ctx = app.context;

    if (ctx.ui_mode < ui_hidden) show_validation_window();
    std::wstring message;
    if (!validate_while_warming_up(ctx, message)) {
        close_validation_window();
        show_failure(ctx, message);
        return exit_validation_failed;
    }
    if (!ctx.disable_fs_redirection()) {
        close_validation_window();
        show_failure(ctx, L"Failed to set up file system redirect");
        return exit_redirection_failed;
    }
    ctx.log().write(3, "Extracting license.rtf...\n");
    if (!extract_file(ctx.files, L"license.rtf", app.install.license_text, &ctx.errors())) {
        close_validation_window();
        show_failure(ctx, L"Failed to extract license.rtf");
        return exit_extraction_failed;
    }
    close_validation_window();
    if (!wait_for_other_runs(ctx))
        return exit_another_run;

    if (app.update.this_exe.empty())
        detect_installation(app.update);
    else if (!read_file_version(app.update.this_exe.c_str(), app.update.version, &ctx.errors()))
        return exit_extraction_failed;
    else if (!names_product(app.update.this_exe.c_str(), product::app_name, &ctx.errors()))
        return exit_not_the_application;  // any executable with a version would be written over

    if (!app.update.version.is_zero())
        return run_update_branch(app);
    return run_install_branch(app);
}
