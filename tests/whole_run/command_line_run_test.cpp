#include <gtest/gtest.h>

#include "support/installation.h"
#include "support/process_runner.h"

namespace {

std::wstring setup_exe()
{
    return bin_folder() + L"valmox2-setup.exe";
}

TEST(whole_run, rejected_command_lines_end_with_102)
{
    const wchar_t* cases[] = {L"--bogus", L"--package", L"--Console", L"--package=x.exe", L"-q --install"};
    for (const wchar_t* args : cases) {
        run_result r = run_program(setup_exe(), args);
        ASSERT_TRUE(r.started);
        EXPECT_TRUE(r.finished) << args;
        EXPECT_EQ(r.exit_code, 102u) << args;
    }
}

TEST(whole_run, elevating_copy_without_full_rights_ends_with_103_at_once)
{
    // The copy runs with the limited token; with a console open it must still not wait for Enter.
    run_result r = run_program(bin_folder() + L"run_limited.exe",
                               L"\"" + setup_exe() + L"\" --elevating --console", 30000);
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 103u);
}

TEST(whole_run, elevating_copy_with_full_rights_goes_on)
{
    // Wine starts this copy with a full administrator token: it passes the rights check and
    // reaches the settings-file run, which cannot read the missing file.
    run_result r = run_program(setup_exe(), L"--elevating --install C:\\no-such-folder\\s.ini");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 1000u);
}

}  // namespace

namespace {

TEST(whole_run, console_asked_twice_with_an_inherited_console_opens_once)
{
    // Started from a console program, the setup may find a console already attached to it.
    run_result r = run_program(bin_folder() + L"valmox2-setup-demo.exe", L"--console --hidden --console");
    remove_installations();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 0u);
}

}  // namespace
