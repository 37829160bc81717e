#include "uninstall/uninstall_run.h"

#include <windows.h>

#include "log/utf8.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/long_path.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/quote_arg.h"
#include "platform/token.h"
#include "uninstall/undo_file.h"
#include "uninstall/uninstall_resource.h"
#include "uninstall/uninstall_messages.h"

namespace {

// The program's own elevation numbering (platform/token.h): 2 is a filtered token.
constexpr uint32_t elevation_limited = 2;

bool has_full_rights()
{
    uint32_t elevation = 0;
    if (get_elevation(elevation) && elevation == elevation_limited)
        return false;
    return is_admin();
}

// The options a later process of the same run takes on: the console, and the log, appended to.
std::wstring handed_on(const uninstall_options& options)
{
    std::wstring arguments;
    if (options.console)
        arguments += L" --console";
    if (!options.log_path.empty())
        arguments += L" --log " + quote_arg(options.log_path) + L" --append-log";
    return arguments;
}

int wait_for_exit_code(HANDLE process)
{
    WaitForSingleObject(process, INFINITE);
    DWORD code = uninstall_failed;
    if (!GetExitCodeProcess(process, &code))
        code = uninstall_failed;
    return static_cast<int>(code);
}

int restart_elevated(const std::wstring& self, const uninstall_options& options, uninstall_log& log)
{
    log.lines().write(2, "Restarting as Administrator...\n");
    unique_handle process;
    // The person has answered; a quiet run stays quiet, an asked one still shows what goes wrong.
    const std::wstring arguments = std::wstring(L"--elevating ") + (options.quiet ? L"/S" : L"--asked") + handed_on(options);
    if (!shell_execute(self, arguments, true, &process, &log.errors()) || !process) {
        tell(options, log, IDS_UN_RESTART_FAILED);
        return uninstall_failed;
    }
    const int code = wait_for_exit_code(process.get());
    log.lines().write(3, "The elevated uninstaller ended with %d\n", code);
    return code;
}

// The copy is what removes: the started program's own file cannot be deleted while it runs, and
// the install folder cannot go while a program runs from it.
int run_from_copy(const std::wstring& self, const std::wstring& install_dir, const uninstall_options& options,
                  uninstall_log& log)
{
    std::wstring temp;
    if (!get_temp_folder(temp, &log.errors())) {
        tell(options, log, IDS_UN_NO_COPY);
        return uninstall_failed;
    }
    const std::wstring copy = temp + copy_prefix + std::to_wstring(GetCurrentProcessId()) + L".exe";
    if (!lp_CopyFileW(self, copy, FALSE)) {
        VX_REPORT(&log.errors(), "CopyFile", GetLastError(), self, copy);
        tell(options, log, IDS_UN_NO_COPY);
        return uninstall_failed;
    }
    std::wstring command = quote_arg(copy) + L" --remove-from " + quote_arg(install_dir) + handed_on(options);
    if (options.quiet)
        command += L" /S";
    log.lines().write(3, "Starting %s\n", to_utf8(command).c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // The copy's current folder is the temporary folder: the install folder must be free to go.
    if (!CreateProcessW(copy.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, temp.c_str(), &startup,
                        &started)) {
        VX_REPORT(&log.errors(), "CreateProcess", GetLastError(), copy);
        (void)lp_DeleteFileW(copy);
        tell(options, log, IDS_UN_NO_COPY);
        return uninstall_failed;
    }
    const unique_handle process(started.hProcess);
    const unique_handle thread(started.hThread);
    const int code = wait_for_exit_code(process.get());
    log.lines().write(3, "The uninstaller's copy ended with %d\n", code);
    return code;
}

}  // namespace

int run_started(const uninstall_options& options, uninstall_log& log)
{
    std::wstring self;
    if (!get_module_path(self, &log.errors()))
        return uninstall_failed;
    const std::wstring started_in = self.substr(0, self.find_last_of(L'\\') + 1);
    std::wstring install_dir;
    const record_refusal refusal = check_install_folder(started_in, install_dir);
    if (refusal != record_refusal::none) {
        log.lines().write(0, "Refused the installation folder %s: %s\n", to_utf8(started_in).c_str(),
                          refusal_reason(refusal));
        tell(options, log, IDS_UN_BAD_FOLDER, started_in);
        return uninstall_failed;
    }
    log.lines().write(2, "Uninstalling Valmox 2 from %s\n", to_utf8(install_dir).c_str());
    undo_lists record;
    if (!read_undo_file(install_dir, record, options, log))
        return uninstall_failed;
    const answer given = options.quiet || options.asked ? answer::yes : ask(IDS_UN_QUESTION);
    if (given == answer::not_shown) {
        log.lines().write(0, "The question could not be shown: Valmox 2 stays\n");
        return uninstall_failed;
    }
    if (given == answer::no) {
        log.lines().write(2, "Cancelled: Valmox 2 stays\n");
        return uninstall_cancelled;
    }
    // Keys under HKEY_LOCAL_MACHINE mark an installation for everyone, in a folder only an
    // administrator may change. Only the lines the removal will act on count: a foreign "K:" line
    // must not make the uninstaller ask for full rights (the copy refuses it and says so).
    const checked_record checked = check_record(record, removal_scope(install_dir));
    if (!checked.accepted.K.empty() && !has_full_rights()) {
        if (options.elevating) {
            tell(options, log, IDS_UN_NO_RIGHTS);
            return uninstall_failed;
        }
        return restart_elevated(self, options, log);
    }
    return run_from_copy(self, install_dir, options, log);
}
