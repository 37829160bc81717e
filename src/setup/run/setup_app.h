#pragma once
#include <cstdint>
#include <string>

#include "setup/settings_sets.h"
#include "setup/setup_context.h"

enum setup_mode_value : int32_t { mode_direct = 1, mode_settings_install = 2, mode_settings_update = 3 };

// The run-wide object: created once at start-up and never destroyed, so everything it holds
// (the context, the settings sets, later the windows) lives until the process ends.
struct setup_app {
    setup_app();
    setup_app(const setup_app&) = delete;
    setup_app& operator=(const setup_app&) = delete;

    int32_t setup_mode = mode_direct;
    std::wstring settings_path;
    std::wstring log_file;   // --log: every line goes to this file as well
    bool show_help = false;  // --help, -h or /?: the help text and nothing else
    bool folder_given = false;  // --folder: install.path holds it, as typed until the rule has checked it
    setup_context2 context;
    install_settings install;
    update_settings update;
};
