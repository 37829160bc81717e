#pragma once
// Process exit codes of the setup program: the only result an unattended caller sees.
enum exit_code : int {
    exit_success = 0,
    exit_probe_failed = 100,
    exit_bad_command_line = 102,
    exit_not_elevated = 103,
    exit_validation_failed = 105,
    exit_redirection_failed = 106,
    exit_extraction_failed = 107,
    exit_install_restart_failed = 240,
    exit_install_incomplete = 250,
    exit_early_beta_service = 305,
    exit_update_declined = 310,
    exit_update_restart_failed = 312,
    exit_update_failed = 350,
    exit_settings_unreadable = 1000,
};
