/*
 * Copies the configuration template into the per-user data folder. deploy_template finds the local
 * application data folder and checks that the template exists. It then moves an existing
 * configuration aside under a time-stamped name, creates the destination while recording the new
 * folders, and copies the template into it.
 */
#include "install/template_deploy.h"

#include <windows.h>

#include <cinttypes>
#include <cstdint>

#include "install/folder_copy.h"
#include "log/format.h"
#include "log/utf8.h"
#include "platform/fs.h"
#include "platform/long_path.h"
#include "platform/path.h"
#include "platform/special_folder.h"
#include "setup/setup_context.h"

namespace {

constexpr int csidl_local_appdata = 28;
const wchar_t config_folder_name[] = L"Valmox2";

unsigned long long system_time_as_filetime()
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    FILETIME time{};
    SystemTimeToFileTime(&now, &time);
    // The two 32-bit halves are joined into one count: high 1 and low 2 give 0x100000002.
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

bool move_existing_aside(const std::wstring& destination, setup_context2& ctx)
{
    const std::wstring backup = template_backup_name(destination, system_time_as_filetime());
    ctx.log().write(2, "  Destination folder exists, renaming it...\n");
    ctx.log().write(2, "    %s\n", to_utf8(backup).c_str());
    // With flags 0, a folder already under the backup name is not replaced, so the call fails and
    // the step fails with it.
    if (!lp_MoveFileExW(destination, backup, 0)) {
        VX_REPORT(&ctx.errors(), "MoveFileEx", GetLastError(), destination, backup);
        return false;
    }
    return true;
}

}  // namespace

std::wstring template_backup_name(const std::wstring& destination, unsigned long long filetime)
{
    const std::string number = format("%" PRIu64, static_cast<uint64_t>(filetime));
    // Digits are ASCII, so widening each byte is exact: destination "D:\Valmox2" and time 42 give
    // "D:\Valmox2_42 (backup)".
    return destination + L"_" + std::wstring(number.begin(), number.end()) + L" (backup)";
}

bool deploy_template(const std::wstring& template_folder, setup_context2& ctx, std::vector<std::wstring>& created)
{
    ctx.log().write(2, "Deploying app configuration template...\n");
    std::wstring local_data;
    if (!get_special_folder(csidl_local_appdata, local_data, &ctx.errors()))
        return false;
    const std::wstring destination = with_backslash(local_data) + config_folder_name;
    ctx.log().write(2, "  From: %s\n", to_utf8(template_folder).c_str());
    ctx.log().write(2, "  To:   %s\n", to_utf8(destination).c_str());
    // A template that is not there would leave the user an empty configuration in place of the
    // one renamed aside: it fails the step before anything is touched.
    if (!is_folder(template_folder)) {
        VX_REPORT(&ctx.errors(), "$IsFolder", check_failed, template_folder);
        return false;
    }
    // Once the old configuration is moved aside, it stays renamed even if a later step fails.
    if (is_folder(destination) && !move_existing_aside(destination, ctx))
        return false;
    if (!create_folder(destination, &created, &ctx.errors()))
        return false;
    return copy_folder(template_folder, destination, ctx.log(), &ctx.errors());
}
