#include "uninstall/uninstall_run.h"

#include <windows.h>

#include "log/utf8.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/long_path.h"
#include "platform/path.h"
#include "platform/wow64.h"
#include "setup/product.h"
#include "setup/run_lock.h"
#include "uninstall/removal.h"
#include "uninstall/undo_file.h"
#include "uninstall/uninstall_messages.h"
#include "uninstall/uninstall_resource.h"
#include "update/executable_wait.h"
#include "update/relaunch_signal.h"
#include "update/update_procedure.h"

namespace {

constexpr wchar_t uninstaller_name[] = L"uninstall.exe";

// Copies left by earlier removals: each deleted itself at the next start of the system at the
// latest, but a system that never restarts keeps them, so every removal clears them first. One
// that still runs cannot be deleted and stays.
void remove_old_copies(const std::wstring& temp, const std::wstring& self)
{
    WIN32_FIND_DATAW data;
    unique_hfind find(lp_FindFirstFileW(temp + copy_prefix + L"*", &data));
    if (!find)
        return;
    do {
        const std::wstring path = temp + data.cFileName;
        if (_wcsicmp(path.c_str(), self.c_str()) != 0)
            (void)lp_DeleteFileW(path);
    } while (FindNextFileW(find.get(), &data));
}

// The same handshake as the update's, with the same patience: the instances are asked through the
// relaunch event, and the executable must be free before anything goes.
bool let_instances_go(const std::wstring& app_path, relaunch_signal& signal, uninstall_log& log)
{
    if (signal.open(app_path, &log.errors())) {
        log.lines().write(3, "Signaling running instances to shut down...\n");
        signal.ask_to_let_go(&log.errors());
    }
    if (!wait_until_released(app_path, release_attempts, release_pause_ms, &log.errors()))
        return false;
    log.lines().write(3, "Exe is now available\n");
    return true;
}

// A running program cannot delete its own file: the system does it at its next start. It takes
// that order only from a process with full rights; for one user's removal the copy stays in the
// temporary folder until the next removal clears it, which is no failure of this one.
void remove_self(const std::wstring& self, uninstall_log& log)
{
    if (MoveFileExW(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
        log.lines().write(3, "%s goes at the next start of the system\n", to_utf8(self).c_str());
    else
        log.lines().write(3, "%s stays until the next removal (error %lu)\n", to_utf8(self).c_str(), GetLastError());
}

}  // namespace

int run_copy(const uninstall_options& options, uninstall_log& log)
{
    std::wstring self, temp;
    if (!get_module_path(self, &log.errors()) || !get_temp_folder(temp, &log.errors()))
        return uninstall_failed;
    remove_old_copies(temp, self);
    // The started uninstaller hands on its own folder, resolved; anything else is not a folder
    // this copy may remove from.
    std::wstring install_dir;
    const record_refusal refusal = check_install_folder(options.remove_from, install_dir);
    if (refusal != record_refusal::none) {
        log.lines().write(0, "Refused --remove-from %s: %s\n", to_utf8(options.remove_from).c_str(),
                          refusal_reason(refusal));
        tell(options, log, IDS_UN_BAD_FOLDER, options.remove_from);
        return uninstall_failed;
    }
    // Held until this copy ends, and taken before the record is read: a setup that is installing or
    // updating writes it still, and a removal meanwhile would take away what that run then rolls
    // back or finishes. The started uninstaller never holds it, so the copy waits for no one of its
    // own run.
    run_lock lock;
    if (!lock.take(log.lines(), &log.errors())) {
        tell(options, log, IDS_UN_ANOTHER_RUN);
        return uninstall_failed;
    }
    undo_lists record;
    if (!read_undo_file(install_dir, record, options, log))
        return uninstall_failed;
    // Every line is judged before anything is touched.
    const checked_record checked = check_record(record, removal_scope(install_dir));
    for (const refused_line& line : checked.refused)
        log.lines().write(0, "Refused \"%c: %s\": %s\n", line.tag, to_utf8(line.text).c_str(),
                          refusal_reason(line.reason));
    relaunch_signal signal;
    if (!let_instances_go(install_dir + product::app_exe_name, signal, log)) {
        // The instances that did let go start again when the signal is reset.
        tell(options, log, IDS_UN_STILL_RUNNING);
        remove_self(self, log);
        return uninstall_failed;
    }
    removal_place place;
    place.install_dir = install_dir;
    place.running_self = install_dir + uninstaller_name;
    place.aside_path = self.substr(0, self.size() - 4) + L"-started.exe";
    place.registry_view = is_wow64() ? KEY_WOW64_64KEY : 0;
    log.lines().write(2, "Removing Valmox 2 from %s\n", to_utf8(install_dir).c_str());
    const removal_counts counts = remove_recorded(checked.accepted, place, log.lines(), &log.errors());
    const auto refused = static_cast<unsigned>(checked.refused.size()) + counts.refused;
    log.lines().write(2, "Removed %u, kept %u, failed %u, refused %u\n", counts.removed, counts.stayed, counts.failed,
                      refused);
    // Instances that let go find their executable gone when they try to start again.
    signal.release();
    remove_self(self, log);
    if (counts.failed != 0 || refused != 0) {
        tell(options, log, counts.failed != 0 ? IDS_UN_FAILED : IDS_UN_REFUSED);
        return uninstall_failed;
    }
    log.lines().write(2, "Valmox 2 has been removed\n");
    return uninstall_removed;
}
