#include "setup/elevated_restart.h"

#include "log/utf8.h"
#include "platform/fs.h"
#include "platform/long_path.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/quote_arg.h"
#include "platform/special_folder.h"
#include "setup/run_lock.h"
#include "setup/settings_file.h"
#include "setup/settings_sets.h"
#include "setup/setup_context.h"

namespace {

constexpr int csidl_local_appdata = 28;
const wchar_t local_copy_folder_name[] = L"Valmox2.Temp\\";

// The program copied to "<local application data>\Valmox2.Temp\"; removed again after the wait.
struct local_copy {
    std::wstring folder;  // empty: no folder was formed
    std::wstring path;    // empty: no copy was made
};

std::wstring file_name_of(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Failures here only mean the program starts from where it is.
void copy_to_local_disk(const std::wstring& self, local_copy& copy, std::wstring& executable, api_error_cb* cb)
{
    std::wstring local_data;
    if (!get_special_folder(csidl_local_appdata, local_data, cb))
        return;
    copy.folder = with_backslash(local_data) + local_copy_folder_name;
    if (!is_folder(copy.folder) && !create_folder(copy.folder, nullptr, cb))
        return;
    const std::wstring target = copy.folder + file_name_of(self);
    copy.path = target;
    if (!lp_CopyFileW(self, target, FALSE)) {
        VX_REPORT(cb, "CopyFile", GetLastError(), self, target);
        return;
    }
    executable = target;
}

void clean_up(held_settings_file& settings, const local_copy& copy)
{
    settings.remove();
    if (!copy.path.empty())
        (void)lp_DeleteFileW(copy.path);
    if (!copy.folder.empty())
        (void)remove_folder(copy.folder);
}

// The copy's exit code is the outcome of the job, and the settings file may go only once the copy
// has ended: a start that hands back no process (the shell passed it on) or an exit code that
// cannot be read leave both unknown, so each is a failure of its own.
bool run_and_wait(const std::wstring& executable, const std::wstring& command_line, restart_outcome& outcome,
                  api_error_cb* cb)
{
    unique_handle process;
    if (!shell_execute(executable, command_line, true, &process, cb))
        return false;
    if (!process) {
        VX_REPORT(cb, "$ShellExecuteProcess", check_failed);
        return false;
    }
    WaitForSingleObject(process.get(), INFINITE);
    if (!GetExitCodeProcess(process.get(), &outcome.exit_code)) {
        VX_REPORT(cb, "GetExitCodeProcess", GetLastError());
        return false;
    }
    outcome.ran = true;
    return true;
}

// Support reads from one log what the copy was asked to do: the settings, one line each, as the
// settings file carries them. A text that cannot be written is reported by the file's writer.
void log_settings(logger& log, const ini_store& store)
{
    constexpr size_t first_item = 5;  // after the byte order mark and the empty line
    std::string text;
    if (!store.write(text))
        return;
    log.write(3, "Settings for the elevated copy:\n");
    for (size_t at = first_item, end; (end = text.find('\r', at)) != std::string::npos; at = end + 2)
        log.write(3, "  %.*s\n", static_cast<int>(end - at), text.data() + at);
}

bool hand_over(setup_context2& ctx, const wchar_t* job, const ini_store& store, restart_outcome& outcome)
{
    ctx.log().write(2, "Restarting as Administrator...\n");
    log_settings(ctx.log(), store);
    // The copy does the job and takes the lock for it: held here, the copy would wait for its own
    // parent, which waits for the copy. Another run may slip in between the two; it then holds
    // the copy off as it would any run, and neither undoes what the other made.
    setup_run_lock().release();
    const bool ran = restart_elevated(ctx.self, restart_tail(ctx) + job, store, outcome, &ctx.errors());
    // A wizard that could not hand over goes on, and may install for one user itself: it takes the
    // lock again (without a report, which would hide the cause of the failed start from it).
    if (!ran)
        (void)setup_run_lock().take(ctx.log());
    return ran;
}

}  // namespace

bool runs_from_network(const std::wstring& path)
{
    path_parts parts;
    if (!parse_path(path, parts))
        return false;
    if (parts.type == path_type_network)
        return true;
    if (parts.type != path_type_drive)
        return false;
    const std::wstring root = std::wstring(parts.drive) + L":\\";
    return GetDriveTypeW(root.c_str()) == DRIVE_REMOTE;
}

std::wstring restart_tail(const setup_context2& ctx)
{
    std::wstring tail;
    if (ctx.console)
        tail += L"--console ";
    if (!ctx.package_path.empty() && ctx.package_path != ctx.self)
        tail += L"--package " + quote_arg(ctx.package_path) + L" ";
    // The copy's lines go on in the same file.
    if (!ctx.log_path.empty())
        tail += L"--log " + quote_arg(ctx.log_path) + L" ";
    return tail;
}

bool restart_elevated(const std::wstring& self, const std::wstring& arguments, const ini_store& store,
                      restart_outcome& outcome, api_error_cb* cb)
{
    VX_ASSERT(!self.empty(), "restart without the program's path");
    outcome = restart_outcome{};
    std::wstring executable = self;
    local_copy copy;
    if (runs_from_network(self))
        copy_to_local_disk(self, copy, executable, cb);

    held_settings_file settings;
    bool started = false;
    if (write_settings_file(store, copy.folder, settings, cb)) {
        const std::wstring command_line = arguments + L" " + quote_arg(settings.path());
        started = run_and_wait(executable, command_line, outcome, cb);
    }
    clean_up(settings, copy);
    return started;
}

bool restart_for_install(setup_context2& ctx, const install_settings& settings, restart_outcome& outcome)
{
    return hand_over(ctx, L"--elevating --install", settings.store, outcome);
}

bool restart_for_update(setup_context2& ctx, const update_settings& settings, restart_outcome& outcome)
{
    return hand_over(ctx, L"--elevating --update", settings.store, outcome);
}
