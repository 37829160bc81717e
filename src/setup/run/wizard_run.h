#pragma once

struct setup_app;

// Runs the installation in the wizard: the four pages of an interactive run, or the progress page
// alone. The exit code: 0 when the installation completed, 250 when it did not; when the wizard
// handed the installation to an elevated copy, that copy's exit code.
int run_install_wizard(setup_app& app, bool all_pages);
