#pragma once
// The package validation of a run, on a thread of its own while the calling thread gets the
// wizard's windows ready: the validation is mostly waiting for the system's signature check, and
// the first windows of a process are slow to make, so the two overlap instead of adding up.
#include <string>

class setup_context2;

// validate_package (setup/validation_message.h) with the windows warmed up meanwhile; the check
// runs on the calling thread when no thread can be started.
[[nodiscard]] bool validate_while_warming_up(setup_context2& ctx, std::wstring& message);
