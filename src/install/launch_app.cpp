/*
 * Starts the installed application once per context, either unelevated or through a shell launch
 * that may ask for elevation.
 */
#include "install/launch_app.h"

#include "platform/process.h"
#include "platform/windows_class.h"
#include "setup/setup_context.h"

namespace {

const wchar_t app_arguments[] = L"--foreground";

}  // namespace

bool launch_app(setup_context2& ctx, bool as_admin)
{
    if (ctx.launched)
        return false;
    // Set before launching, so a failed attempt still uses up the one launch.
    ctx.launched = true;
    if (!as_admin && windows_class() >= windows_vista && ctx.is_admin && ctx.elevation == elevation_full) {
        ctx.log().write(3, "Launching the app (as stripped process)...\n");
        return launch_unelevated(ctx.app_path, app_arguments, &ctx.errors());
    }
    ctx.log().write(3, "Launching the app%s...\n", as_admin ? " (elevated)" : "");
    return shell_execute(ctx.app_path, app_arguments, as_admin, nullptr, &ctx.errors());
}
