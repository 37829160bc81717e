/*
 * Runs the installation steps in a fixed order on the calling thread and checks for a cancel
 * request before each one. On success it finishes; otherwise it hands the recorded changes to the
 * rollback. COM is initialised around both the steps and the rollback.
 */
#include "install/install_procedure.h"

#include <objbase.h>

#include "install/install_rollback.h"
#include "install/install_steps.h"
#include "setup/settings_sets.h"
#include "setup/setup_context.h"

namespace {

// Between two steps: a cancel request stops the installation there and reverses it.
bool cancelled(install_job& job)
{
    if (!job.settings.cancel_requested.load())
        return false;
    job.ctx.log().write(0, "Installation cancelled by the user\n");
    return true;
}

bool run_steps(install_steps& steps, install_job& job)
{
    using step = bool (install_steps::*)();
    // The folder is protected before any file is written, as the protecting step requires.
    const step order[] = {
        &install_steps::create_program_folder, &install_steps::protect_program_folder,
        &install_steps::write_app_files,       &install_steps::create_group,
        &install_steps::register_uninstaller,  &install_steps::record_eula,
        &install_steps::write_undo_record,     &install_steps::deploy_app_template,
        &install_steps::launch_installed,
    };
    for (step next : order) {
        // A cancel request is seen only between steps: a step in progress always completes, and
        // the steps after it are skipped.
        if (cancelled(job) || !(steps.*next)())
            return false;
    }
    return true;
}

}  // namespace

void install_procedure(install_job& job)
{
    setup_context2& ctx = job.ctx;
    VX_ASSERT(!ctx.wow64 || ctx.fs_redirect_off, "install_procedure with the file-system redirection on");
    ctx.log().write(3, "Commencing installation...\n");
    const HRESULT com = CoInitialize(nullptr);

    install_steps steps(job);
    if (run_steps(steps, job))
        steps.finish();
    else
        roll_back_installation(steps.changes(), job);

    // Balanced only on success, which includes S_FALSE for a thread where COM was already
    // initialised.
    if (SUCCEEDED(com))
        CoUninitialize();
}
