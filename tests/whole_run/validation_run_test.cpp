#include <gtest/gtest.h>

#include <string>

#include "support/dialog_driver.h"
#include "support/file_bytes.h"
#include "support/installation.h"
#include "support/process_runner.h"
#include "support/test_packages.h"

namespace {

std::wstring package(const wchar_t* variant)
{
    return test_packages_folder() + variant + L".exe";
}

// The build machine's digest of one package, as the setup's message would show it.
std::wstring digest_of(const wchar_t* variant)
{
    std::wstring file = std::wstring(variant) + L".exe";
    auto found = build_machine_digests().find(std::string(file.begin(), file.end()));
    if (found == build_machine_digests().end())
        return std::wstring();
    return std::wstring(found->second.begin(), found->second.end());
}

// Each package runs as a person would start it: hidden mode, so that the only window that can
// appear is the failure message, which the test reads and confirms.
driven_run run_hidden(const wchar_t* variant, const std::wstring& extra = L"")
{
    return run_and_answer(package(variant), L"--hidden" + extra);
}

bool contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

TEST(validation_run, genuine_packages_pass_and_reach_the_install_branch)
{
    // The hidden run installs for everyone (every Wine process has full rights) and shows nothing.
    for (const wchar_t* variant : {L"good", L"delmarch", L"lowercase-cn", L"hidden-archive"}) {
        driven_run r = run_hidden(variant);
        ASSERT_TRUE(r.finished) << variant;
        EXPECT_EQ(r.exit_code, 0u) << variant;
        EXPECT_TRUE(r.dialogs.empty()) << variant;
        remove_installations();
    }
}

TEST(validation_run, rejected_packages_show_the_failed_step_and_end_with_105)
{
    const struct {
        const wchar_t* variant;
        const wchar_t* failure;
    } cases[] = {
        {L"changed-byte", L"$208() failed with 0x80096010"},
        {L"unsigned", L"$304() failed with 0x"},
        {L"other-program-name", L"$105() failed with 0x00003039"},
        {L"lowercase-program-name", L"$105() failed with 0x00003039"},
        {L"no-program-name", L"$104() failed with 0x00003039"},
        {L"other-cn", L"$106() failed with 0x00003039"},
        {L"other-country", L"$107() failed with 0x00003039"},
    };
    for (const auto& c : cases) {
        driven_run r = run_hidden(c.variant);
        ASSERT_TRUE(r.finished) << c.variant;
        EXPECT_EQ(r.exit_code, 105u) << c.variant;
        ASSERT_EQ(r.dialogs.size(), 1u) << c.variant;
        const std::wstring& text = r.dialogs[0].text;
        EXPECT_EQ(r.dialogs[0].title, L"Valmox 2 Setup");
        EXPECT_TRUE(r.dialogs[0].own_box) << c.variant;
        EXPECT_TRUE(contains(text, L"Digital signature of the installation package cannot be verified.")) << c.variant;
        EXPECT_TRUE(contains(text, c.failure)) << c.variant;
        std::wstring digest = digest_of(c.variant);
        ASSERT_EQ(digest.size(), 32u);
        EXPECT_TRUE(contains(text, L"File digest is " + digest)) << c.variant;
    }
}

TEST(validation_run, broken_archive_in_a_signed_package_shows_message_101)
{
    driven_run r = run_hidden(L"bad-start-field");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 105u);
    ASSERT_EQ(r.dialogs.size(), 1u);
    const std::wstring& text = r.dialogs[0].text;
    EXPECT_TRUE(r.dialogs[0].own_box);
    EXPECT_TRUE(contains(text, L"The installation package appears to be corrupted."));
    EXPECT_TRUE(contains(text, L"$ArchiveReadIndex() failed with 0x00003039"));
    EXPECT_TRUE(contains(text, L"File digest is " + digest_of(L"bad-start-field")));
}

TEST(validation_run, a_folder_given_as_package_shows_message_110)
{
    scratch_folder folder(L"vx-package-folder");
    driven_run r = run_and_answer(package(L"good"), L"--hidden --package \"" + folder.path() + L"\"");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 105u);
    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_TRUE(r.dialogs[0].own_box);
    EXPECT_EQ(r.dialogs[0].text, L"Can't find specified installation package.");
}

TEST(validation_run, the_setup_without_a_package_is_refused)
{
    // The bare build carries no signature and no archive.
    driven_run r = run_and_answer(bin_folder() + L"valmox2-setup.exe", L"-Q");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 105u);
    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_TRUE(contains(r.dialogs[0].text, L"$304() failed"));
}

TEST(validation_run, the_version_of_the_e_file_chooses_the_branch)
{
    // Read after the licence: a real version names an installed copy (the update branch replaces
    // it: 0), 0.0.0.0 names none (the install branch installs: 0), and a file without a version
    // resource ends the run with 107. None of them shows a window. Each file is a copy, since the
    // update writes over the file it is given.
    const struct {
        const wchar_t* file;  // below the programs' folder
        DWORD exit_code;
        bool replaced;
    } cases[] = {
        {L"valmox2.exe", 0u, true},
        {L"version-0\\valmox2.exe", 0u, false},
        {L"run_limited.exe", 107u, false},  // a test fixture without a version resource
    };
    for (const auto& c : cases) {
        scratch_folder folder(L"vx-e-file");
        const std::wstring copy = folder / L"valmox2.exe";
        ASSERT_TRUE(CopyFileW((bin_folder() + c.file).c_str(), copy.c_str(), FALSE));
        const std::string before = read_file_bytes(copy);
        driven_run r = run_hidden(L"good", L" -e \"" + copy + L"\"");
        ASSERT_TRUE(r.finished) << c.file;
        EXPECT_EQ(r.exit_code, c.exit_code) << c.file;
        EXPECT_TRUE(r.dialogs.empty()) << c.file;
        EXPECT_EQ(read_file_bytes(copy) != before, c.replaced) << c.file;
        remove_installations();
    }
}

TEST(validation_run, a_signed_package_without_the_licence_shows_why_and_ends_with_107)
{
    // Genuine and intact, so validation passes; the licence text is the first entry read.
    driven_run r = run_hidden(L"no-license");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 107u);
    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_EQ(r.dialogs[0].title, L"Valmox 2 Setup");
    EXPECT_EQ(r.dialogs[0].text, L"Failed to extract license.rtf");
}

TEST(validation_run, the_signed_demo_package_passes)
{
    driven_run r = run_and_answer(bin_folder() + L"valmox2-setup-demo.exe", L"--express");
    remove_installations();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 0u);
    EXPECT_TRUE(r.dialogs.empty());
}

}  // namespace

namespace {

TEST(validation_run, unattended_install_for_everyone_without_full_rights_needs_the_restart)
{
    // With the limited token an install for everyone is handed to an elevated copy. Under Wine
    // "runas" keeps the limited token, so the copy ends with 103 - and the run ends with the copy's
    // code, not with 0 as if the hand-over were the job. For the current user alone no restart is
    // needed: the run installs by itself.
    const std::wstring limited = bin_folder() + L"run_limited.exe";
    const std::wstring setup = L"\"" + package(L"good") + L"\"";
    run_result everyone = run_program(limited, setup + L" --hidden --as-admin");
    ASSERT_TRUE(everyone.finished);
    EXPECT_EQ(everyone.exit_code, 103u);
    run_result user = run_program(limited, setup + L" --hidden --as-user");
    remove_installations();
    ASSERT_TRUE(user.finished);
    EXPECT_EQ(user.exit_code, 0u);
}

}  // namespace

namespace {

TEST(validation_run, package_named_through_dot_dot_is_found)
{
    // "..\" reaches the file system in the long path form only once resolved.
    const std::wstring through_parent = bin_folder() + L"..\\test-packages\\good.exe";
    driven_run r = run_and_answer(bin_folder() + L"valmox2-setup.exe", L"--hidden --package \"" + through_parent + L"\"");
    remove_installations();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 0u);
    EXPECT_TRUE(r.dialogs.empty());
}

}  // namespace
