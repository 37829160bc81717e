/*
 * Binds every kept variable of the install and update sets to its ini key, so the store's writing
 * and reading go straight through the fields. The ui keys are bound through reference members, so
 * the store touches the setup context's own ui_mode and ui_console, not copies of them.
 */
#include "setup/settings_sets.h"

#include "ini/ini_common.h"
#include "ini/ini_wstring.h"

// The reference members can only be seated here, before any bind takes their address. as_admin
// starts from the caller's default rather than from a fixed value.
install_settings::install_settings(uint32_t& ui_mode_ref, bool& ui_console_ref, bool as_admin_default)
    : as_admin(as_admin_default), ui_mode(ui_mode_ref), ui_console(ui_console_ref)
{
    store.bind<ini_wstring>("install.setup_package", &setup_package);
    store.bind<ini_common>("install.as_admin", &as_admin, ini_bool);
    store.bind<ini_wstring>("install.path", &path);
    store.bind<ini_wstring>("install.group", &group);
    store.bind<ini_common>("install.uninstaller", &uninstaller, ini_bool);
    store.bind<ini_common>("install.launch_app", &launch_app, ini_bool);
    store.bind<ini_common>("install.launch_app_as_admin", &launch_app_as_admin, ini_bool);
    store.bind<ini_common>("install.exe_bitness", &exe_bitness, ini_uint32);
    store.bind<ini_wstring>("install.app_template", &app_template);
    store.bind<ini_common>("install.eula_accepted", &eula_accepted, ini_bool);
    // &ui_mode is the address of the variable the reference names, so a value read for this key
    // lands in the caller's variable.
    store.bind<ini_common>("ui.mode", &ui_mode, ini_uint32);
    store.bind<ini_common>("ui.console", &ui_console, ini_bool);
    // Only the install set carries the window rectangle; the update set binds six keys and has no
    // ui.rect.
    store.bind<ini_rect>("ui.rect", &ui_rect);
}

update_settings::update_settings(uint32_t& ui_mode_ref, bool& ui_console_ref)
    : ui_mode(ui_mode_ref), ui_console(ui_console_ref)
{
    store.bind<ini_wstring>("update.setup_package", &setup_package);
    store.bind<ini_wstring>("update.this_exe", &this_exe);
    store.bind<ini_common>("update.as_admin", &as_admin, ini_bool);
    store.bind<ini_common>("update.exe_bitness", &exe_bitness, ini_uint32);
    store.bind<ini_common>("ui.mode", &ui_mode, ini_uint32);
    store.bind<ini_common>("ui.console", &ui_console, ini_bool);
}
