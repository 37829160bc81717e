#include "setup/run/settings_file_run.h"

#include "setup/exit_codes.h"
#include "setup/run/setup_app.h"

int run_settings_file(setup_app& app)
{
    // Reading the settings file comes with the elevated restart; until then such a run ends
    // without touching the system and says why.
    app.context.log().write(0, "Settings-file runs are not supported by this build\n");
    return exit_settings_unreadable;
}
