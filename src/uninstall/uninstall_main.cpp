// The uninstaller's entry: uninstall.exe [/S | --quiet] [--console] [--log PATH].
#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "log/utf8.h"
#include "platform/dll_search.h"
#include "platform/entry_points.h"
#include "platform/handles.h"
#include "uninstall/uninstall_messages.h"
#include "uninstall/uninstall_options.h"
#include "uninstall/uninstall_resource.h"
#include "uninstall/uninstall_run.h"

namespace {

// Lets unique_argv free the array from CommandLineToArgvW with LocalFree, as that function
// requires.
struct local_free_traits {
    using type = LPWSTR*;
    static type empty() { return nullptr; }
    static void close(type p) { LocalFree(p); }
};
using unique_argv = unique_resource<local_free_traits>;

std::vector<std::wstring> arguments()
{
    int count = 0;
    unique_argv argv(CommandLineToArgvW(GetCommandLineW(), &count));
    std::vector<std::wstring> list;
    // Index 0 is the program's own name and is skipped; if CommandLineToArgvW fails, argv is empty
    // and so is the list.
    for (int i = 1; argv && i < count; ++i)
        list.emplace_back(argv.get()[i]);
    return list;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    restrict_dll_search();
    resolve_entry_points();
    uninstall_options options;
    std::wstring problem;
    const std::vector<std::wstring> list = arguments();
    // The log opens before a parse failure is reported, so the options read around the fault still
    // decide where the message goes.
    const bool parsed = parse_uninstall_options(list, options, problem);
    uninstall_log log;
    log.open(options.console, options.log_path, options.append_log);
    if (!parsed) {
        tell(options, log, IDS_UN_UNKNOWN_OPTION, problem);
        return uninstall_failed;
    }
    // Without --remove-from this is the uninstaller started from the install folder; with it, the
    // process is the temporary copy.
    const int code = options.remove_from.empty() ? run_started(options, log) : run_copy(options, log);
    log.lines().write(3, "Exit code %d\n", code);
    return code;
}
