/*
 * Members are built in declaration order, so context exists before the settings sets use it.
 */
#include "setup/run/setup_app.h"

setup_app::setup_app()
    : install(context.ui_mode, context.ui_console, default_install_as_admin()),
      update(context.ui_mode, context.ui_console)
{
    install.context = &context;
    update.context = &context;
}
