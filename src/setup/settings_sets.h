#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

#include "ini/ini_rect.h"
#include "ini/ini_store.h"
#include "platform/version_number.h"
#include "setup/product.h"

class setup_context2;

// The variables of one installation. Each keyed variable is bound to the store in the order of
// the written settings file; the ui. keys are bound to the setup context's own ui_mode and
// ui_console, so writing or reading this set carries them too.
class install_settings {
public:
    install_settings(uint32_t& ui_mode, bool& ui_console, bool as_admin_default);
    install_settings(const install_settings&) = delete;
    install_settings& operator=(const install_settings&) = delete;

    setup_context2* context = nullptr;  // set by the owner after construction

    std::wstring setup_package;
    bool as_admin;
    std::wstring path;
    std::wstring group = product::app_name;
    bool uninstaller = true;
    bool launch_app = false;
    bool launch_app_as_admin = false;
    uint32_t exe_bitness = 0;  // 0 (the system's own), 32 or 64
    std::wstring app_template;
    bool eula_accepted = false;
    uint32_t& ui_mode;
    bool& ui_console;
    rect32 ui_rect;

    // Not written to files.
    std::string license_text;                // bytes of license.rtf
    std::deque<std::wstring> status_queue;   // guarded by the progress page's lock
    std::atomic<bool> cancel_requested{false};
    std::atomic<bool> succeeded{false};

    ini_store store;
};

// The variables of one update, bound like install_settings.
class update_settings {
public:
    update_settings(uint32_t& ui_mode, bool& ui_console);
    update_settings(const update_settings&) = delete;
    update_settings& operator=(const update_settings&) = delete;

    setup_context2* context = nullptr;  // set by the owner after construction

    std::wstring setup_package;
    std::wstring this_exe;
    bool as_admin = false;
    uint32_t exe_bitness = 0;  // 0 (the system's own), 32 or 64
    uint32_t& ui_mode;
    bool& ui_console;

    // Not written to files: the installed copy as detected, and the outcome.
    std::wstring display_name;
    std::wstring install_location;
    std::wstring exe_path;
    file_version version;  // 0.0.0.0: nothing installed
    int32_t failure = 0;  // non-zero when the update failed

    ini_store store;
};

// Install for everyone by default when the user is an administrator or a Backup Operator.
bool default_install_as_admin();
