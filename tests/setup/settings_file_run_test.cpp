// The elevated copy's settings-file run, in process: real files in a scratch folder, the run's
// exit code and what it logged, up to the package check (this test program carries no package, so
// a run that gets that far ends with the validation's code).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "log/ref_counted.h"
#include "setup/exit_codes.h"
#include "setup/run/settings_file_run.h"
#include "setup/run/setup_app.h"
#include "support/capture_logger.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

namespace {

// Three bytes of UTF-8 byte order mark and one CRLF. Every non-empty case starts with it, so a
// file counts as not empty while setting nothing.
const std::string bom_and_empty_line = "\xEF\xBB\xBF\r\n";

// code stays -1 unless run_settings_file returns.
struct settings_run {
    int code = -1;
    std::string log;
};

// This test program stands for the package: it carries no signature and no archive.
std::wstring own_path()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Runs the settings-file run in process, with a fresh capture logger and this test program as the
// package. The logger is detached before its text is read, so the context keeps no pointer to it
// after the run.
settings_run run_with(const std::wstring& settings_path, int32_t mode)
{
    auto log = ref_ptr<capture_logger>::adopt(new capture_logger);
    setup_app app;
    app.context.set_logger(log.get());
    app.context.package_path = own_path();
    app.setup_mode = mode;
    app.settings_path = settings_path;
    settings_run run;
    run.code = run_settings_file(app);
    app.context.set_logger(nullptr);
    run.log = log->text;
    return run;
}

TEST(settings_file_run, each_check_ends_with_its_own_code)
{
    scratch_folder folder(L"vx-settings-run");
    const struct {
        const char* name;
        std::string text;
        int32_t mode;
        int code;
    } cases[] = {
        {"empty install file", "", mode_settings_install, exit_install_settings_empty},
        {"empty update file", "", mode_settings_update, exit_update_settings_empty},
        // Not empty: it changes nothing, and an installation needs a folder.
        {"order mark and empty line only", bom_and_empty_line, mode_settings_install, exit_install_settings_invalid},
        {"16-bit application", bom_and_empty_line + "install.path C:\\V2\r\ninstall.exe_bitness 16\r\n",
         mode_settings_install, exit_install_settings_invalid},
        {"missing template folder",
         bom_and_empty_line + "install.path C:\\V2\r\ninstall.app_template C:\\no\\such\\template\r\n",
         mode_settings_install, exit_install_settings_invalid},
        {"16-bit update", bom_and_empty_line + "update.exe_bitness 16\r\n", mode_settings_update,
         exit_update_settings_invalid},
        // The overlong form of "..": a folder that any check of the text would take for another.
        {"malformed UTF-8 in the folder", bom_and_empty_line + "install.path C:\\V2\\\xC0\xAE\xC0\xAE\\x\r\n",
         mode_settings_install, exit_install_settings_invalid},
        {"valid install up to the package", bom_and_empty_line + "install.path C:\\V2\r\ninstall.exe_bitness 64\r\n",
         mode_settings_install, exit_install_settings_validation_failed},
        {"valid update up to the package", bom_and_empty_line + "update.exe_bitness 32\r\n", mode_settings_update,
         exit_update_settings_validation_failed},
        {"neither install nor update", bom_and_empty_line, mode_direct, exit_settings_mode_unknown},
    };
    for (const auto& c : cases) {
        // Every case rewrites the same file with its own text, under a name that follows the
        // temporary settings-file pattern.
        const std::wstring path = folder.path() + L"\\valmox2-setup-0123456789abcdef.ini";
        write_file_bytes(path, c.text);
        const settings_run run = run_with(path, c.mode);
        EXPECT_EQ(run.code, c.code) << c.name << "\n" << run.log;
        // Empty files and an unknown mode end before the settings are checked. "3 Checking
        // settings..." must therefore appear exactly for the other cases, for example the 16-bit
        // application.
        const bool checked = c.code != exit_install_settings_empty && c.code != exit_update_settings_empty &&
                             c.code != exit_settings_mode_unknown;
        EXPECT_EQ(run.log.find("3 Checking settings...\n") != std::string::npos, checked) << c.name << "\n" << run.log;
    }
}

TEST(settings_file_run, an_unknown_mode_is_reported_as_a_failed_check)
{
    scratch_folder folder(L"vx-settings-run");
    const std::wstring path = folder.path() + L"\\settings.ini";
    write_file_bytes(path, bom_and_empty_line);
    // Mode 7 is neither install nor update. It must end with exit_settings_mode_unknown and log
    // the failed $CheckSetupMode line.
    const settings_run run = run_with(path, 7);
    EXPECT_EQ(run.code, exit_settings_mode_unknown);
    EXPECT_NE(run.log.find("$CheckSetupMode() failed with 12345"), std::string::npos) << run.log;
}

TEST(settings_file_run, a_file_up_to_16_mib_is_read_and_one_byte_more_is_refused)
{
    scratch_folder folder(L"vx-settings-run");
    const std::string head = bom_and_empty_line + "install.path C:\\V2\r\n";
    std::string text = head;
    // Comment lines fill it up to the limit exactly.
    const size_t limit = 16u << 20;
    while (text.size() + 100 < limit) text += "#" + std::string(97, 'x') + "\r\n";
    text += "#" + std::string(limit - text.size() - 3, 'y') + "\r\n";
    ASSERT_EQ(text.size(), limit);
    const std::wstring path = folder.path() + L"\\big.ini";
    write_file_bytes(path, text);
    // A file of exactly the limit is read and reaches the package check. One byte more is
    // unreadable, as is a missing file.
    EXPECT_EQ(run_with(path, mode_settings_install).code, exit_install_settings_validation_failed);
    write_file_bytes(path, text + "z");
    EXPECT_EQ(run_with(path, mode_settings_install).code, exit_settings_unreadable);
    EXPECT_EQ(run_with(folder.path() + L"\\missing.ini", mode_settings_install).code, exit_settings_unreadable);
}

// Messages must name the file without its folder, so the scratch folder's name must not appear in
// the log.
TEST(settings_file_run, problems_name_the_file_without_its_folder_or_whole_without_one)
{
    scratch_folder folder(L"vx-settings-run");
    const std::string text = bom_and_empty_line + "install.bogus 1\r\n";
    write_file_bytes(folder.path() + L"\\named.ini", text);
    settings_run run = run_with(folder.path() + L"\\named.ini", mode_settings_install);
    EXPECT_NE(run.log.find("in file [named.ini]"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("vx-settings-run"), std::string::npos) << run.log;

    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    // A bare relative name resolves against the current directory. The directory is restored after
    // each run, so later tests are unaffected. The first run finds no file and must end as
    // unreadable.
    SetCurrentDirectoryW(folder.path().c_str());
    run = run_with(L"bare.ini", mode_settings_install);
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(run.code, exit_settings_unreadable);
    write_file_bytes(folder.path() + L"\\bare.ini", text);
    SetCurrentDirectoryW(folder.path().c_str());
    run = run_with(L"bare.ini", mode_settings_install);
    SetCurrentDirectoryW(previous);
    EXPECT_NE(run.log.find("in file [bare.ini]"), std::string::npos) << run.log;
}

}  // namespace
