#pragma once
// The update procedure: replaces the files of an installed copy with the package's, while its
// running instances step aside, and refreshes what the installation recorded. It runs on a worker
// thread (update_worker.h); its only result is the failure mark of the settings.
#include <cstdint>

#include "res/resource.h"

class update_settings;

// The failure mark: 0 for success, otherwise the string identifier of the reason.
enum update_failure : int32_t {
    update_not_finished = -1,  // set before the procedure starts
    update_succeeded = 0,
    update_no_exe_folder = IDS_UPDATE_NO_EXE_FOLDER,          // -e named a path without a folder
    update_no_location = IDS_UPDATE_NO_LOCATION,              // no InstallLocation in the registration
    update_still_running = IDS_UPDATE_STILL_RUNNING,          // the executable stayed in use
    update_exe_not_written = IDS_UPDATE_EXE_NOT_WRITTEN,      // -e: the executable could not be replaced
    update_files_not_written = IDS_UPDATE_FILES_NOT_WRITTEN,  // an application file could not be replaced
};

// How often and how far apart the executable is tried while instances shut down: about 30 s.
constexpr unsigned release_attempts = 60;
constexpr unsigned long release_pause_ms = 500;

// With update.this_exe set only that executable is replaced; otherwise the installation is found
// through its registration (for everyone when update.as_admin, else for the current user) and
// every application file is replaced, the registration, the undo record, old shortcuts and the
// service's command line brought up to date. A failure puts back every file already replaced,
// before the instances are let go. The context's logger must be set; under WOW64 the calling
// thread's file-system redirection must be off.
void update_procedure(update_settings& settings);
