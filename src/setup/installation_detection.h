#pragma once
// Finding an installed copy through its uninstall registration: the current user's first, then
// everyone's. The installed version decides between installing (0.0.0.0) and updating.
class update_settings;

// Fills the display name, install location, executable path, installed version and
// update.as_admin of the settings from the registration and the installed executable's version.
// Without a registration nothing changes; a registration without a readable location, executable
// or version falls back to installing (version 0.0.0.0, display name cleared). Logs at level 3;
// failures after the display name was found go to the context's failure logger.
void detect_installation(update_settings& settings);

// Whether the installed copy is a beta before 60 running as the registered service "valmox2":
// its service configuration cannot be moved by an update.
bool is_early_beta_service(const update_settings& settings);
