#pragma once

struct setup_app;

// The run of the elevated copy: reads the settings file its parent wrote and does the job.
int run_settings_file(setup_app& app);
