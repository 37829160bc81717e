#pragma once

struct setup_app;

// The run started by the user: validate the package, find an installed copy, then install or update.
int run_direct(setup_app& app);
