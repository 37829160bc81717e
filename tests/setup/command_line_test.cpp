/*
 * Drives parse_command_line with lists of arguments, then reads back the setup_app fields it fills
 * and the lines it logs. Each case builds a fresh parsed object, so one case's options and log
 * never carry into the next. The tests fix these rules: unknown options and options missing their
 * value are rejected with a logged reason, and later options override earlier ones. The word after
 * an option that takes a value is consumed as that value, even when it looks like an option, and
 * an empty list is accepted without logging anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/run/command_line.h"
#include "setup/run/setup_app.h"
#include "support/capture_logger.h"

namespace {

// A fresh run-wide object with an in-memory logger; the console is never opened because a real
// logger is already in place.
struct parsed {
    setup_app app;
    // Created with the creator's reference; release after set_logger gives that reference up, so
    // the logger lives as long as the context keeps it.
    capture_logger* log = new capture_logger;
    bool accepted = false;

    // prepare runs before the parse, to give fields values the options must replace.
    explicit parsed(std::vector<std::wstring> args, void (*prepare)(setup_app&) = nullptr)
    {
        if (prepare)
            prepare(app);
        app.context.set_logger(log);
        log->release();
        std::vector<wchar_t*> argv;
        // argv[0] stands for the program, as in main's argv, so argc counts it too; every pointer
        // refers into self or args, which both outlive the parse.
        std::wstring self = L"valmox2-setup.exe";
        argv.push_back(self.data());
        for (auto& a : args)
            argv.push_back(a.data());
        accepted = parse_command_line(static_cast<int>(argv.size()), argv.data(), app);
    }
};

TEST(command_line, rejected_arguments)
{
    // A wrong case such as --Console, or a joined '=value', makes the whole word unrecognised. '-q
    // -x' fails even though -q is good, and '--hidden -e' fails because -e comes last with no
    // value left to take.
    const struct {
        std::vector<std::wstring> args;
        const char* line;
    } cases[] = {
        {{L"--bogus"}, "0     Unrecognized parameter\n"},
        {{L"--Console"}, "0     Unrecognized parameter\n"},
        {{L"--package=C:\\p.exe"}, "0     Unrecognized parameter\n"},
        {{L"-q", L"-x"}, "0     Unrecognized parameter\n"},
        {{L"--package"}, "0     Parameter is missing its argument\n"},
        {{L"--hidden", L"-e"}, "0     Parameter is missing its argument\n"},
        {{L"--install"}, "0     Parameter is missing its argument\n"},
    };
    for (const auto& c : cases) {
        parsed p(c.args);
        EXPECT_FALSE(p.accepted) << p.log->text;
        EXPECT_TRUE(p.log->contains(c.line)) << p.log->text;
    }
}

TEST(command_line, later_options_override_earlier_ones)
{
    // ui_mode ends as the last UI option sets it: -q then --hidden gives 3, while --hidden then -q
    // gives 2.
    EXPECT_EQ(parsed({L"-q", L"--hidden"}).app.context.ui_mode, 3u);
    EXPECT_EQ(parsed({L"--hidden", L"-q"}).app.context.ui_mode, 2u);
    EXPECT_EQ(parsed({L"-Q", L"--preset"}).app.context.ui_mode, 2u);
    EXPECT_EQ(parsed({L"--express", L"-Q"}).app.context.ui_mode, 3u);
    EXPECT_FALSE(parsed({L"--as-admin", L"--as-user"}).app.install.as_admin);
    EXPECT_TRUE(parsed({L"--as-user", L"--as-admin"}).app.install.as_admin);
    // Both options set the mode; with --update last, the update mode wins.
    EXPECT_EQ(parsed({L"--install", L"a.ini", L"--update", L"b.ini"}).app.setup_mode, mode_settings_update);
}

TEST(command_line, options_fill_their_fields)
{
    parsed p({L"--package", L"C:\\pkg\\setup.exe", L"--elevating", L"--install", L"C:\\t\\s.ini", L"-e",
              L"C:\\app\\valmox2.exe", L"--auto-launch"},
             [](setup_app& app) {
                 app.update.as_admin = true;  // -e clears it
                 app.install.launch_app = false;  // --auto-launch sets it
             });
    ASSERT_TRUE(p.accepted) << p.log->text;
    EXPECT_EQ(p.app.context.package_path, L"C:\\pkg\\setup.exe");
    EXPECT_TRUE(p.app.context.elevating);
    EXPECT_EQ(p.app.setup_mode, mode_settings_install);
    EXPECT_EQ(p.app.settings_path, L"C:\\t\\s.ini");
    EXPECT_EQ(p.app.update.this_exe, L"C:\\app\\valmox2.exe");
    EXPECT_FALSE(p.app.update.as_admin);
    EXPECT_TRUE(p.app.install.launch_app);
}

TEST(command_line, a_value_is_never_taken_for_an_option_nor_logged)
{
    parsed p({L"--package", L"--console", L"-q"});
    ASSERT_TRUE(p.accepted);
    // Taken as a path, made absolute like any package path.
    const std::wstring& package = p.app.context.package_path;
    // The last 10 units are '\--console': the value was resolved to an absolute path but kept its
    // name.
    EXPECT_EQ(package.substr(package.size() - 10), L"\\--console");
    EXPECT_FALSE(p.app.context.console);
    EXPECT_EQ(p.app.context.ui_mode, 2u);
    // Only the option words are logged, each in brackets; the value that followed --package is
    // not.
    EXPECT_EQ(p.log->text, "3   [--package]\n3   [-q]\n");
}

TEST(command_line, no_arguments_changes_nothing)
{
    parsed p({});
    EXPECT_TRUE(p.accepted);
    EXPECT_TRUE(p.log->text.empty());
    EXPECT_EQ(p.app.setup_mode, mode_direct);
    // 1 is the mode a fresh setup_app starts with, since no option changed it.
    EXPECT_EQ(p.app.context.ui_mode, 1u);
}

}  // namespace
