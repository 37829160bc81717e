#pragma once
// The uninstaller's command line. The person starts it without options from the list of
// installed programs; deployment tools add /S. The internal options are how the uninstaller hands
// the work to its elevated restart and to its copy in the temporary folder. No Windows header.
#include <string>
#include <vector>

struct uninstall_options {
    bool quiet = false;          // /S, --quiet: no question, no message box
    bool console = false;        // --console
    std::wstring log_path;       // --log PATH
    bool append_log = false;     // --append-log: a later process of the same run writes on
    bool elevating = false;      // --elevating: this process was restarted to get full rights
    bool asked = false;          // --asked: the person already said Yes; messages are still shown
    std::wstring remove_from;    // --remove-from DIR: the copy in the temporary folder removes DIR
};

// Reads the arguments after the program's own name. False for an option the uninstaller does not
// know or one whose value is missing; problem then holds the first offending argument, and the
// options read around it are set all the same.
bool parse_uninstall_options(const std::vector<std::wstring>& arguments, uninstall_options& options,
                             std::wstring& problem);
