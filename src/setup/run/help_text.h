#pragma once
// The answer to --help, -h and /?: the options, the modes and the exit codes.
#include <string>

struct setup_app;

// The text, unpacked from the program's resources, under a line naming the program and version.
[[nodiscard]] bool load_help_text(std::string& text);

// Shows the text on the run's console, or where the caller reads the program's output, or in
// the message box when it has neither; answers the exit code (0 once shown).
int show_help(const setup_app& app);
