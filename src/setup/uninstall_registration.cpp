/*
 * Writes the uninstall key's values and the configuration-file class under one root.
 * register_uninstall first makes sure the class key exists, reads the installed application's
 * version for its display names, writes the values through write_values, which stops at the first
 * failure, and then stamps the uninstall key's time when it decides to. One stamp from
 * current_creation_stamp serves both keys.
 */
#include "setup/uninstall_registration.h"

#include "setup/display_name.h"
#include "setup/stamp_clock.h"
#include "platform/file_version.h"
#include "platform/quote_arg.h"
#include "platform/registry.h"
#include "setup/product.h"
#include "setup/setup_context.h"

namespace {

const wchar_t file_class_name[] = L"vlx_config_file";

// The class key is never recorded for rollback: once there, it stays with its value.
bool register_file_class(HKEY root, uint32_t view, const FILETIME& stamp, api_error_cb* cb)
{
    unique_hkey key;
    bool created = false;
    // created tells whether the key is new; an existing class key is opened but left as it is.
    if (!reg_create_key(root, file_class_key, KEY_WRITE, view, key, created, cb))
        return false;
    if (created) {
        const std::wstring value = file_class_name;
        // Default value, REG_SZ without a terminating zero; like the stamp, best effort.
        (void)RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()),
                             static_cast<DWORD>(value.size() * sizeof(wchar_t)));
        (void)reg_set_key_time(key.get(), stamp);
    }
    return true;
}

bool write_dword(HKEY root, const std::wstring& key, const wchar_t* name, DWORD value, uint32_t view,
                 api_error_cb* cb)
{
    // A DWORD value is written as its four bytes.
    return reg_set_value(root, key, name, REG_DWORD, &value, sizeof value, view, cb);
}

bool write_values(HKEY root, const setup_context2& ctx, const release_names& names, api_error_cb* cb)
{
    const std::wstring key = product::uninstall_key;
    const uint32_t view = ctx.registry_view;
    return reg_set_string(root, key, L"InstallLocation", ctx.install_dir, view, cb) &&
           reg_set_string(root, key, L"DisplayName", names.display_name, view, cb) &&
           reg_set_string(root, key, L"DisplayIcon", ctx.app_path + L",0", view, cb) &&
           reg_set_string(root, key, L"DisplayVersion", names.version_text, view, cb) &&
           reg_set_string(root, key, L"UninstallString", uninstall_command(ctx.install_dir), view, cb) &&
           write_dword(root, key, L"NoModify", 1, view, cb) && write_dword(root, key, L"NoRepair", 1, view, cb) &&
           reg_set_string(root, key, L"Publisher", product::publisher, view, cb);
}

}  // namespace

std::wstring uninstall_command(const std::wstring& install_dir)
{
    return quote_arg(install_dir + L"uninstall.exe");
}

bool register_uninstall(setup_context2& ctx, HKEY root, std::wstring& display_name, bool refresh)
{
    VX_ASSERT(!ctx.app_path.empty() && !ctx.install_dir.empty(), "register_uninstall without an install directory");
    api_error_cb* cb = &ctx.errors();
    const FILETIME stamp = current_creation_stamp();
    if (!register_file_class(root, ctx.registry_view, stamp, cb))
        return false;

    file_version version;
    // The version comes from the installed application at app_path, not from the package.
    if (!read_file_version(ctx.app_path.c_str(), version, cb))
        return false;
    const release_names names = names_of_release(version);
    display_name = names.display_name;

    // Existence must be checked before the values are written, because writing them creates the
    // key and a later check would always find it.
    const bool stamp_key = refresh || !reg_key_exists(root, product::uninstall_key, ctx.registry_view);
    if (!write_values(root, ctx, names, cb))
        return false;
    if (stamp_key) {
        unique_hkey key;
        // Stamping is best effort: a failure to open the key leaves the registration successful.
        if (RegOpenKeyExW(root, product::uninstall_key, 0, KEY_WRITE | ctx.registry_view, key.put()) == ERROR_SUCCESS)
            (void)reg_set_key_time(key.get(), stamp);
    }
    return true;
}
