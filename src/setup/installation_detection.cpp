/*
 * Finds an installed copy from its uninstall registration. It looks under HKCU, then HKLM. The
 * root it finds sets as_admin, and from that root it reads the install location, the executable
 * path and the executable's file version. If no version can be read, the display name is cleared,
 * so the run takes the install branch rather than the update branch.
 */
#include "setup/installation_detection.h"

#include <windows.h>

#include "log/utf8.h"
#include "platform/file_version.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "platform/service.h"
#include "setup/detection_rules.h"
#include "setup/product.h"
#include "setup/settings_sets.h"
#include "setup/setup_context.h"

namespace {

// The root whose registration names the installation, or null when neither has one.
HKEY find_registration(update_settings& s, setup_context2& ctx)
{
    // The current user's registration wins when both roots have one, which makes the update a
    // per-user one.
    if (reg_get_string(HKEY_CURRENT_USER, product::uninstall_key, L"DisplayName", s.display_name,
                       ctx.registry_view)) {
        ctx.log().write(3, "HKCU uninstall key is present\n");
        s.as_admin = false;
        return HKEY_CURRENT_USER;
    }
    if (reg_get_string(HKEY_LOCAL_MACHINE, product::uninstall_key, L"DisplayName", s.display_name,
                       ctx.registry_view)) {
        ctx.log().write(3, "HKLM uninstall key is present\n");
        s.as_admin = true;
        return HKEY_LOCAL_MACHINE;
    }
    return nullptr;
}

bool read_installed_version(update_settings& s, setup_context2& ctx, HKEY root)
{
    if (!reg_get_string(root, product::uninstall_key, L"InstallLocation", s.install_location, ctx.registry_view,
                        &ctx.errors()))
        return false;
    ctx.log().write(3, "InstallLocation: [%s]\n", to_utf8(s.install_location).c_str());
    // with_backslash joins a location given with or without a trailing backslash: "C:\Valmox 2"
    // gives "C:\Valmox 2\valmox2.exe".
    s.exe_path = with_backslash(s.install_location) + product::app_exe_name;
    file_version version;
    if (!is_file(s.exe_path, &ctx.errors()) || !read_file_version(s.exe_path.c_str(), version, &ctx.errors()))
        return false;
    // s.version is set only here. On any failure above it keeps the value it had.
    s.version = version;
    ctx.log().write(3, "Version from exe: %lu.%lu.%lu.%lu\n", static_cast<unsigned long>(version.parts[0]),
                    static_cast<unsigned long>(version.parts[1]), static_cast<unsigned long>(version.parts[2]),
                    static_cast<unsigned long>(version.parts[3]));
    return true;
}

}  // namespace

void detect_installation(update_settings& s)
{
    setup_context2& ctx = *s.context;
    const HKEY root = find_registration(s, ctx);
    if (!root)
        return;
    ctx.log().write(3, "Version from registry: [%s]\n", to_utf8(s.display_name).c_str());
    if (read_installed_version(s, ctx, root))
        return;
    // install_location and exe_path may keep what was read before the failure. Only the display
    // name is cleared.
    ctx.log().write(3, "Falling back to the 'install' mode\n");
    s.display_name.clear();
}

bool is_early_beta_service(const update_settings& s)
{
    // An early beta alone is not enough: the service must also be registered under the product's
    // service name.
    return is_early_beta(s.display_name) && service_registered(product::service_name);
}
