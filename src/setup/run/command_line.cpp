#include "setup/run/command_line.h"

#include <cwchar>

#include "log/utf8.h"
#include "setup/run/setup_app.h"
#include "setup/run_log.h"

namespace {

using option_action = void (*)(setup_app& app, const wchar_t* value);

struct option {
    const wchar_t* name;
    bool takes_value;
    option_action apply;
};

// A path handed to the elevated copy, which starts in another current folder, must not depend on
// this one's. Should the system not answer, the path stays as given.
std::wstring absolute(const wchar_t* path)
{
    std::wstring full;
    return absolute_log_path(path, full) ? full : std::wstring(path);
}

void help_option(setup_app& app, const wchar_t*)
{
    app.show_help = true;
}

void open_console_option(setup_app& app, const wchar_t*)
{
    if (app.context.open_console())
        app.context.log().write(3, "Parsing command line parameters...\n");
}

// Compared whole and case-sensitively, in this order; the first equal option applies.
const option options[] = {
    {L"--console", false, open_console_option},
    {L"--package", true, [](setup_app& app, const wchar_t* v) { app.context.package_path = absolute(v); }},
    {L"--elevating", false, [](setup_app& app, const wchar_t*) { app.context.elevating = true; }},
    {L"--install", true,
     [](setup_app& app, const wchar_t* v) {
         app.setup_mode = mode_settings_install;
         app.settings_path = v;
     }},
    {L"--update", true,
     [](setup_app& app, const wchar_t* v) {
         app.setup_mode = mode_settings_update;
         app.settings_path = v;
     }},
    {L"-q", false, [](setup_app& app, const wchar_t*) { app.context.ui_mode = ui_express; }},
    {L"--preset", false, [](setup_app& app, const wchar_t*) { app.context.ui_mode = ui_express; }},
    {L"--express", false, [](setup_app& app, const wchar_t*) { app.context.ui_mode = ui_express; }},
    {L"-Q", false, [](setup_app& app, const wchar_t*) { app.context.ui_mode = ui_hidden; }},
    {L"--hidden", false, [](setup_app& app, const wchar_t*) { app.context.ui_mode = ui_hidden; }},
    {L"--as-admin", false, [](setup_app& app, const wchar_t*) { app.install.as_admin = true; }},
    {L"--as-user", false, [](setup_app& app, const wchar_t*) { app.install.as_admin = false; }},
    // Starts the application at the end of an installation.
    {L"--auto-launch", false, [](setup_app& app, const wchar_t*) { app.install.launch_app = true; }},
    // Checked against the rule of install folders once the package is known (direct_run.cpp).
    {L"--folder", true,
     [](setup_app& app, const wchar_t* v) {
         app.install.path = v;
         app.folder_given = true;
     }},
    {L"--log", true, [](setup_app& app, const wchar_t* v) { app.log_file = v; }},
    {L"--help", false, help_option},
    {L"-h", false, help_option},
    {L"/?", false, help_option},
    {L"-e", true,
     [](setup_app& app, const wchar_t* v) {
         app.update.this_exe = absolute(v);
         app.update.as_admin = false;
     }},
};

const option* find_option(const wchar_t* argument)
{
    for (const option& o : options)
        if (std::wcscmp(o.name, argument) == 0)
            return &o;
    return nullptr;
}

}  // namespace

bool parse_command_line(int argc, wchar_t** argv, setup_app& app)
{
    for (int i = 1; i < argc; ++i) {
        app.context.log().write(3, "  [%s]\n", to_utf8(argv[i]).c_str());
        const option* o = find_option(argv[i]);
        if (!o) {
            app.context.log().write(0, "    Unrecognized parameter\n");
            app.context.log().write(0, "    Run with --help for the options\n");
            return false;
        }
        const wchar_t* value = nullptr;
        if (o->takes_value) {
            if (i + 1 >= argc) {
                app.context.log().write(0, "    Parameter is missing its argument\n");
                app.context.log().write(0, "    Run with --help for the options\n");
                return false;
            }
            value = argv[++i];  // a value is never logged nor taken for an option
        }
        o->apply(app, value);
        if (app.show_help)
            return true;  // what follows is not read: the help is all this run does
    }
    return true;
}
