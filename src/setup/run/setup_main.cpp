#include "setup/run/setup_main.h"

#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/entry_points.h"
#include "platform/windows_class.h"
#include "setup/app_identity.h"
#include "setup/run/command_line.h"
#include "setup/run/direct_run.h"
#include "setup/exit_codes.h"
#include "setup/product.h"
#include "setup/run/setup_app.h"
#include "setup/run/settings_file_run.h"
#include "setup/run/help_text.h"
#include "setup/run_lock.h"
#include "log/utf8.h"

namespace {

void start_up()
{
    (void)windows_class();
    (void)CoInitialize(nullptr);
    resolve_entry_points();
    std::srand(GetTickCount());
    // Rich edit classes for the licence page; a missing library only costs that page its text.
    HMODULE rich_edit = nullptr;
    (void)load_system_dll(system_dll::riched20, rich_edit);
    (void)load_system_dll(system_dll::msftedit, rich_edit);
    app_identity& id = app_id();
    id.instance = GetModuleHandleW(nullptr);
    id.icon = LoadIconW(id.instance, MAKEINTRESOURCEW(product::app_icon_id));
}

bool console_requested_by_keys()
{
    return (GetKeyState(VK_CONTROL) & 0x8000) != 0 && (GetKeyState(VK_CAPITAL) & 0x0001) != 0;
}

void flash_console()
{
    HWND console = GetConsoleWindow();
    if (!console)
        return;
    SetForegroundWindow(console);
    FLASHWINFO flash{};
    flash.cbSize = sizeof flash;
    flash.hwnd = console;
    flash.dwFlags = FLASHW_ALL;
    flash.uCount = 5;
    flash.dwTimeout = 650;
    FlashWindowEx(&flash);
}

// Where the log lines of the run go besides the console: the --log file (appended to by the
// elevated copy, emptied first otherwise), or for an express or hidden run a file in the
// temporary folder. The lines of the start-up, held so far, go in first. False when the --log
// file cannot be written: the run would go on without the record its caller asked for.
bool settle_log(setup_app& app)
{
    setup_context2& ctx = app.context;
    if (app.show_help) {
        ctx.drop_held_log_lines();  // the help touches nothing, not even a log file
        return true;
    }
    if (!app.log_file.empty()) {
        if (ctx.open_log_file(app.log_file, ctx.elevating, &ctx.errors()))
            return true;
        ctx.log().write(0, "Cannot write the log file\n");
        ctx.drop_held_log_lines();
        return false;
    }
    if (ctx.ui_mode == ui_interactive || !ctx.open_temporary_log_file(&ctx.errors()))
        ctx.drop_held_log_lines();
    return true;
}

// The temporary log stays only when the run failed; the file is deleted while still open (it
// goes when the process ends), since workers may log to it until then.
void settle_temporary_log(setup_app& app, int code)
{
    setup_context2& ctx = app.context;
    if (!ctx.log_temporary)
        return;
    if (code != exit_success) {
        ctx.log().write(2, "The log is kept in %s\n", to_utf8(ctx.log_path).c_str());
        return;
    }
    if (!DeleteFileW(ctx.log_path.c_str()))
        ctx.errors().report("DeleteFile", GetLastError(), ctx.log_path);
}

int finish(setup_app& app, int code)
{
    // Before the console waits for Enter: the job is over, and another run may start its own.
    setup_run_lock().release();
    settle_temporary_log(app, code);
    if (app.context.console) {
        flash_console();
        std::printf("\nCompleted with %d\n\nPress Enter to exit...\n", code);
        (void)std::getchar();
    }
    return code;
}

}  // namespace

int setup_main(int argc, wchar_t** argv)
{
    start_up();
    // Never destroyed: windows, workers and the loggers may still use it while the process ends.
    auto* app = new setup_app;
    setup_context2& ctx = app->context;
    ctx.hold_log_lines();

    if (!ctx.probe(product::app_folder_name))
        return finish(*app, exit_probe_failed);
    if (console_requested_by_keys() && ctx.open_console())
        ctx.log().write(3, "--- Valmox 2 setup log ---\n");
    const bool parsed = parse_command_line(argc, argv, *app);
    if (!settle_log(*app) || !parsed)
        return finish(*app, exit_bad_command_line);
    if (app->show_help)
        return finish(*app, show_help(*app));
    ctx.log_environment();
    if (ctx.elevating && ctx.needs_elevation) {
        // The elevated copy did not get full rights: the parent reports the failed restart, so
        // this copy ends at once, without waiting for Enter on its console.
        ctx.log().write(0, "Started with --elevating, but no Admin priviles\n");
        return exit_not_elevated;
    }
    if (!app->settings_path.empty())
        return finish(*app, run_settings_file(*app));
    return finish(*app, run_direct(*app));
}
