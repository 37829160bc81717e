#pragma once

struct setup_app;

// Applies the options to the context and the settings sets. False (exit code 102) for an unknown
// argument or an option missing its value; each argument is logged first. Reading stops at a
// request for help.
[[nodiscard]] bool parse_command_line(int argc, wchar_t** argv, setup_app& app);
