#pragma once
// Removing an installation by its undo record: what the setup created goes, in reverse order of
// creation - files, then registry keys, then folders - and nothing else. A file the record does
// not list stays, and so does every folder above it; a key that holds subkeys or values the setup
// did not write stays too. The log says what stayed and why.
#include <cstdint>
#include <string>

#include "log/api_error.h"
#include "log/logger.h"
#include "setup/undo_lists.h"

struct removal_place {
    std::wstring install_dir;      // with its backslash
    std::wstring running_self;     // the started uninstaller in install_dir, which may still be running
    std::wstring aside_path;       // where running_self goes when it cannot be deleted (same volume: a rename)
    uint32_t registry_view = 0;    // the setup's view: KEY_WOW64_64KEY under WOW64
};

struct removal_counts {
    unsigned removed = 0;
    unsigned stayed = 0;   // by the rules above: not a failure
    unsigned failed = 0;   // could not be removed: a failure
    unsigned refused = 0;  // its way passes through a junction or symbolic link: not acted on, a failure
};

// Removes what the record lists. Every failure is reported through cb and counted; the removal
// goes on with the next item, so that as much as can go goes. A file or folder in the installation
// folder is removed only when no folder on its way there is a junction or symbolic link (the log
// names the line and the link); when the installation folder itself is one, nothing is removed.
removal_counts remove_recorded(const undo_lists& record, const removal_place& place, logger& log, api_error_cb* cb);
