/*
 * Tests parse_uninstall_options against a table of command lines. Each row gives the arguments,
 * whether the line is accepted, the argument blamed when it is not, and the value every option
 * field must hold afterwards. Fields are checked on refused lines too, since options read before
 * and after a fault still take effect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uninstall/uninstall_options.h"

namespace {

// problem is empty on every accepted row; on a refused row it is the first argument at fault.
struct options_case {
    std::vector<std::wstring> arguments;
    bool accepted;
    std::wstring problem;  // the argument named when refused
    bool quiet;
    bool console;
    std::wstring log_path;
    bool elevating;
    bool asked;
    std::wstring remove_from;
};

}  // namespace

TEST(uninstall_options, each_command_line_is_read_or_refused_with_the_argument_at_fault)
{
    const options_case cases[] = {
        {{}, true, L"", false, false, L"", false, false, L""},
        {{L"/S"}, true, L"", true, false, L"", false, false, L""},
        {{L"--quiet"}, true, L"", true, false, L"", false, false, L""},
        {{L"--console", L"--log", L"C:\\a b\\x.log"}, true, L"", false, true, L"C:\\a b\\x.log", false, false, L""},
        {{L"--elevating", L"/S"}, true, L"", true, false, L"", true, false, L""},
        {{L"--elevating", L"--asked"}, true, L"", false, false, L"", true, true, L""},
        {{L"--remove-from", L"C:\\Valmox 2\\", L"/S"}, true, L"", true, false, L"", false, false, L"C:\\Valmox 2\\"},
        // Matched exactly: the letter case counts, and there is no "=" form.
        {{L"/s"}, false, L"/s", false, false, L"", false, false, L""},
        {{L"--log=x.log"}, false, L"--log=x.log", false, false, L"", false, false, L""},
        // The line is read past a fault: the log and /S of a refused line still count.
        {{L"/S", L"--purge", L"--log", L"x.log", L"--wipe"}, false, L"--purge", true, false, L"x.log", false, false, L""},
        // A value that is missing or empty.
        {{L"--log"}, false, L"--log", false, false, L"", false, false, L""},
        {{L"--remove-from", L""}, false, L"--remove-from", false, false, L"", false, false, L""},
    };
    // A fresh options and problem for each row, so nothing carries over from an earlier case.
    for (const options_case& c : cases) {
        uninstall_options options;
        std::wstring problem;
        // In the "--purge" row, parsing goes on past the first fault: /S and the log path are
        // still set, and the later "--wipe" does not replace the problem already named.
        const bool accepted = parse_uninstall_options(c.arguments, options, problem);
        // Only the first argument names the case in the trace; an empty line shows as "(none)".
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : std::string(c.arguments[0].begin(), c.arguments[0].end()));
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(options.quiet, c.quiet);
        EXPECT_EQ(options.console, c.console);
        EXPECT_EQ(options.log_path, c.log_path);
        EXPECT_EQ(options.elevating, c.elevating);
        EXPECT_EQ(options.asked, c.asked);
        EXPECT_EQ(options.remove_from, c.remove_from);
    }
}
