/*
 * Does the job handed to an elevated copy in a settings file: it reads the file, parses it into
 * the install or update settings set chosen by the mode, checks it and does the work. Both paths
 * keep the same order. First the settings are checked and the console opened. A further elevated
 * restart follows if one is still needed. Then the package is validated and file system
 * redirection turned off, and the machine-wide lock is taken. Only after that come the checks that
 * need the package or the real file system, and then the wizard or update window runs. Each
 * failing step answers its own exit code.
 */
#include "setup/run/settings_file_run.h"

#include <string>

#include "log/api_error.h"
#include "log/utf8.h"
#include "platform/file_version.h"
#include "platform/fs.h"
#include "setup/elevated_restart.h"
#include "setup/exit_codes.h"
#include "setup/install_folder_rule.h"
#include "setup/product.h"
#include "setup/run/one_run_at_a_time.h"
#include "setup/run/setup_app.h"
#include "setup/run/update_run.h"
#include "setup/run/validation_in_parallel.h"
#include "setup/run/wizard_run.h"
#include "setup/run_log.h"
#include "setup/settings_file.h"
#include "setup/validation_message.h"
#include "update/update_procedure.h"

namespace {

// The file's own name, for the reports of what it holds: the folder is the temporary one.
std::string file_name_of(const std::wstring& path)
{
    // Only a backslash counts as a separator, and a path without one is used whole, so
    // C:\Temp\job.ini gives job.ini.
    const size_t slash = path.rfind(L'\\');
    return to_utf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

// Zero passes along with 32 and 64; any other value makes the settings invalid.
bool valid_bitness(uint32_t bitness) { return bitness == 0 || bitness == 32 || bitness == 64; }

// The package checked again (no window, no message: nobody is asked anything here), and the
// file system seen as the system's own bitness sees it.
enum class package_check { passed, validation_failed, redirection_failed };

package_check check_package(setup_context2& ctx)
{
    std::wstring message;
    // The message is filled in but never used; only the pass or fail answer counts.
    if (!validate_while_warming_up(ctx, message)) return package_check::validation_failed;
    if (!ctx.disable_fs_redirection()) return package_check::redirection_failed;
    return package_check::passed;
}

int run_install_settings(setup_app& app, const std::string& text, const std::string& name)
{
    setup_context2& ctx = app.context;
    install_settings& settings = app.install;
    ctx.log().write(3, "Running in 'install' mode...\n");
    // An empty file is refused before parsing, with a code of its own.
    if (text.empty()) return exit_install_settings_empty;
    // The file name goes to the parser for its reports.
    settings.store.parse(text, name, &ctx);
    ctx.log().write(3, "Checking settings...\n");
    // The settings need a folder path, a known bitness, a template folder that exists when one is
    // named, and a group the rule accepts. The folder itself is checked only after the lock.
    if (settings.path.empty() || !valid_bitness(settings.exe_bitness) ||
        (!settings.app_template.empty() && !is_folder(settings.app_template)) ||
        !accept_install_group(ctx, settings.group))
        return exit_install_settings_invalid;
    if (settings.ui_console) (void)ctx.open_console();
    // Handed on as an absolute path should this copy restart once more.
    if (!settings.setup_package.empty() && !absolute_log_path(settings.setup_package, ctx.package_path))
        ctx.package_path = settings.setup_package;
    // A copy still without full rights restarts elevated when the settings ask for it. Success
    // here only means the restart happened, and this copy ends without doing the job.
    if (ctx.needs_elevation && settings.as_admin) {
        restart_outcome outcome;
        return restart_for_install(ctx, settings, outcome) ? exit_success : exit_install_settings_restart_failed;
    }
    // Only a passed check falls through to the lock.
    switch (check_package(ctx)) {
    case package_check::validation_failed: return exit_install_settings_validation_failed;
    case package_check::redirection_failed: return exit_install_settings_redirection_failed;
    case package_check::passed: break;
    }
    if (!wait_for_other_runs(ctx)) return exit_another_run;
    // The rule needs the package's names, known since the check: the folder is used normalised.
    if (!accept_install_folder(ctx, settings.path)) return exit_install_settings_invalid;
    // The wizard runs with the progress page alone, and any result other than success becomes the
    // incomplete code.
    return run_install_wizard(app, false) == exit_success ? exit_success : exit_install_settings_incomplete;
}

int run_update_settings(setup_app& app, const std::string& text, const std::string& name)
{
    setup_context2& ctx = app.context;
    update_settings& settings = app.update;
    ctx.log().write(3, "Running in 'update' mode...\n");
    if (text.empty()) return exit_update_settings_empty;
    settings.store.parse(text, name, &ctx);
    ctx.log().write(3, "Checking settings...\n");
    // Only the bitness is checked before a possible restart.
    if (!valid_bitness(settings.exe_bitness)) return exit_update_settings_invalid;
    if (settings.ui_console) (void)ctx.open_console();
    // Used as given here, while the install path is first made absolute.
    if (!settings.setup_package.empty()) ctx.package_path = settings.setup_package;
    if (ctx.needs_elevation && settings.as_admin) {
        restart_outcome outcome;
        return restart_for_update(ctx, settings, outcome) ? exit_success : exit_update_settings_restart_failed;
    }
    switch (check_package(ctx)) {
    case package_check::validation_failed: return exit_update_settings_validation_failed;
    case package_check::redirection_failed: return exit_update_settings_redirection_failed;
    case package_check::passed: break;
    }
    if (!wait_for_other_runs(ctx)) return exit_another_run;
    // Asked once the file system is seen as the update will see it.
    if (!settings.this_exe.empty() && !names_product(settings.this_exe.c_str(), product::app_name, &ctx.errors()))
        return exit_update_settings_invalid;
    // Every failure mark other than update_succeeded maps to the one failed code.
    return run_update_in_window(app) != update_succeeded ? exit_update_settings_failed : exit_success;
}

}  // namespace

int run_settings_file(setup_app& app)
{
    setup_context2& ctx = app.context;
    const std::string name = file_name_of(app.settings_path);
    std::string text;
    // The file is read before the mode is looked at, so an unreadable file answers its own code
    // whatever the mode.
    if (!read_settings_file(app.settings_path, text, &ctx.errors())) return exit_settings_unreadable;
    switch (app.setup_mode) {
    case mode_settings_install: return run_install_settings(app, text, name);
    case mode_settings_update: return run_update_settings(app, text, name);
    // Any mode other than the two settings modes is reported as a failed check and refused.
    default:
        VX_REPORT(&ctx.errors(), "$CheckSetupMode", check_failed);
        return exit_settings_mode_unknown;
    }
}
