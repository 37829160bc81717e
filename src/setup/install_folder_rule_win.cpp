/*
 * Applies the folder rule on this system. It supplies the shared Windows folder and the longest
 * installed name, adds the existing-file check, and logs refusals at level 0.
 */
#include <windows.h>

#include "log/load_string.h"
#include "log/utf8.h"
#include "platform/fs.h"
#include "setup/install_folder_rule.h"
#include "setup/setup_context.h"

namespace {

void log_refusal(setup_context2& ctx, const std::wstring& value, unsigned verdict)
{
    ctx.log().write(0, "Refused [%s]: %s\n", to_utf8(value).c_str(), to_utf8(load_string(verdict)).c_str());
}

}  // namespace

folder_verdict check_install_folder(const setup_context2& ctx, std::wstring& path)
{
    // The shared folder: on a terminal server GetWindowsDirectory answers a private one per user.
    wchar_t windows[MAX_PATH];
    const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    std::wstring normalised;
    // A failed call (0) or a buffer too small (a length of MAX_PATH or more) passes an empty
    // folder, so the Windows-folder check matches nothing.
    folder_verdict verdict = check_folder_rule(path, std::wstring(windows, length < MAX_PATH ? length : 0),
                                               longest_installed_name(ctx.files), normalised);
    // Asked of the normalised path, and only once the text rule has passed.
    if (verdict == folder_ok && is_file(normalised)) verdict = folder_is_file;
    if (verdict == folder_ok) path = normalised;
    return verdict;
}

bool accept_install_folder(setup_context2& ctx, std::wstring& path)
{
    const folder_verdict verdict = check_install_folder(ctx, path);
    // On refusal path is unchanged, so the log shows the value as it was given.
    if (verdict != folder_ok) log_refusal(ctx, path, verdict);
    return verdict == folder_ok;
}

bool accept_install_group(setup_context2& ctx, const std::wstring& group)
{
    if (is_valid_group(group)) return true;
    log_refusal(ctx, group, group_not_a_name);
    return false;
}
