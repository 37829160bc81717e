#pragma once
// A fresh installation from the package's file index: program folder, application files, Start
// Menu group and shortcut, uninstall registration, licence acceptance, undo record, configuration
// template, and the application's start. Every change is recorded in the context's undo lists;
// when a step fails, or the user cancels between steps, everything recorded is reversed and files
// that were written over come back as they were.
#include "install/install_status.h"

class install_settings;
class setup_context2;

struct install_job {
    install_settings& settings;
    setup_context2& ctx;
    status_channel& status;
};

// The outcome is settings.succeeded. On 64-bit Windows the file-system redirection must already be
// off on the calling thread (the worker inherits nothing: the caller's thread runs it).
void install_procedure(install_job& job);
