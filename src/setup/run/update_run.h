#pragma once
#include <cstdint>

struct setup_app;

// Runs the update procedure behind the update window, which tells the user how it went as the
// mode allows; answers the failure mark (0 when the update succeeded).
int32_t run_update_in_window(setup_app& app);
