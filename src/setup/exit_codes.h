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
    exit_not_the_application = 108,  // the -e file's version resource names another product
    exit_another_run = 110,          // another setup or removal of Valmox 2 held the machine-wide lock
    exit_install_restart_failed = 240,
    exit_install_incomplete = 250,
    exit_early_beta_service = 305,
    exit_update_declined = 310,
    exit_update_restart_failed = 312,
    exit_update_failed = 350,
    // The elevated copy's settings-file run.
    exit_settings_unreadable = 1000,
    exit_install_settings_empty = 1100,
    exit_install_settings_invalid = 1110,
    exit_install_settings_restart_failed = 1120,
    exit_install_settings_validation_failed = 1130,
    exit_install_settings_redirection_failed = 1135,
    exit_install_settings_incomplete = 1140,
    exit_update_settings_empty = 2100,
    exit_update_settings_invalid = 2110,
    exit_update_settings_restart_failed = 2120,
    exit_update_settings_validation_failed = 2130,
    exit_update_settings_redirection_failed = 2135,
    exit_update_settings_failed = 2140,
    exit_settings_mode_unknown = 3000,
};
