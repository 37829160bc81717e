/*
 * Runs the setup demo with no console to inherit, attaches to its console from outside and polls
 * the screen text until the closing prompt appears. At that point it captures the screen and sends
 * an Enter key press. run_with_console owns the process handles and returns whether the run
 * finished, its exit code and the captured screen, and count tallies matches in that text. The
 * tests check the captured log lines for a fresh install, the branch chosen by an -e file, the
 * update of an installed copy and a rejected parameter.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "support/installation.h"
#include "support/process_runner.h"

namespace {

// Reads a console the way a person looks at it: attaches to the setup's console, reads its
// screen, and presses Enter when the setup asks for it.
class console_reader {
public:
    // The process whose console attach() joins; it is kept so the attach can be retried on every
    // poll.
    explicit console_reader(DWORD pid) : pid_(pid) {}
    // Detaches this test process from the last console it joined, so it does not stay on the
    // setup's console after the reader goes away.
    ~console_reader() { FreeConsole(); }

    bool attach()
    {
        // A process can be attached to only one console, and AttachConsole fails while one is
        // attached, so each retry detaches first. The attach also fails while the setup has no
        // console yet, and the caller then just polls again.
        FreeConsole();
        return AttachConsole(pid_) != FALSE;
    }

    std::wstring screen() const
    {
        // CONOUT$ opens the screen buffer of whichever console is currently attached. An empty
        // result never contains the prompt, so polling simply goes on.
        HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
        if (out == INVALID_HANDLE_VALUE)
            return std::wstring();
        CONSOLE_SCREEN_BUFFER_INFO info{};
        std::wstring text;
        if (GetConsoleScreenBufferInfo(out, &info)) {
            const SHORT width = info.dwSize.X;
            // Reads every row from the top down to the cursor's row, inclusive; rows below it hold
            // nothing written yet. With the cursor on row 4 and a width of 120, this reads 5 rows
            // of up to 120 characters.
            for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
                std::wstring line(static_cast<size_t>(width), L' ');
                DWORD read = 0;
                ReadConsoleOutputCharacterW(out, &line[0], static_cast<DWORD>(width), COORD{0, row}, &read);
                // The cut keeps only the characters actually read. The erase then drops the
                // trailing padding; for an all-blank row, npos + 1 wraps to 0 and the whole row is
                // erased, leaving just a newline.
                line.resize(read);
                line.erase(line.find_last_not_of(L' ') + 1);
                text += line + L"\n";
            }
        }
        CloseHandle(out);
        return text;
    }

    void press_enter() const
    {
        HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
        if (in == INVALID_HANDLE_VALUE)
            return;
        // A key-down record followed by a key-up record for Enter, as a keyboard delivers them,
        // queued as input to the attached console.
        INPUT_RECORD keys[2]{};
        for (int i = 0; i < 2; ++i) {
            keys[i].EventType = KEY_EVENT;
            keys[i].Event.KeyEvent.bKeyDown = i == 0;
            keys[i].Event.KeyEvent.wRepeatCount = 1;
            keys[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
            keys[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
        }
        DWORD written = 0;
        WriteConsoleInputW(in, keys, 2, &written);
        CloseHandle(in);
    }

private:
    DWORD pid_;
};

// finished stays false when the start fails or the process outlives the final 20-second wait;
// screen stays empty unless the prompt was seen.
struct console_run {
    bool finished = false;
    DWORD exit_code = 0;
    std::wstring screen;  // what the console showed when the setup asked for Enter
};

console_run run_with_console(const std::wstring& arguments)
{
    console_run result;
    PROCESS_INFORMATION process{};
    // Started as from the desktop: with no console of its parent's to inherit.
    if (!start_program(bin_folder() + L"valmox2-setup-demo.exe", arguments, DETACHED_PROCESS, process))
        return result;
    console_reader reader(process.dwProcessId);
    // Up to 300 polls of at most 100 ms each, about 30 seconds in all. The loop ends early if the
    // process exits on its own, in which case no screen is kept.
    for (int tries = 0; tries < 300; ++tries) {
        if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0)
            break;
        if (!reader.attach())
            continue;
        std::wstring screen = reader.screen();
        // The screen is taken only at the prompt, so it holds everything the run printed before
        // pausing.
        if (screen.find(L"Press Enter to exit...") != std::wstring::npos) {
            result.screen = screen;
            reader.press_enter();
            break;
        }
    }
    // A process that is still alive after 20 seconds is killed with 99, and finished stays false,
    // so the tests' ASSERT_TRUE on finished fails.
    if (WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0) {
        result.finished = true;
        GetExitCodeProcess(process.hProcess, &result.exit_code);
    } else {
        TerminateProcess(process.hProcess, 99);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

size_t count(const std::wstring& text, const std::wstring& part)
{
    // Counts non-overlapping matches, because each search resumes after the end of the last one:
    // "aa" in "aaaa" counts 2 and in "aaa" counts 1.
    size_t n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

TEST(console_run, logs_the_run_and_waits_for_enter)
{
    // --console is given twice, and the log must still show parsing only once. The leading digits
    // in the expected lines are matched as literal text.
    console_run r = run_with_console(L"--console --hidden --console");
    // Removal comes before the assertions, so a failed ASSERT still leaves no installation behind
    // for later tests.
    remove_installations();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 0u);
    EXPECT_EQ(count(r.screen, L"Parsing command line parameters..."), 1u) << r.screen;
    EXPECT_NE(r.screen.find(L"3   [--hidden]"), std::wstring::npos) << r.screen;
    EXPECT_NE(r.screen.find(L"3 Environment:"), std::wstring::npos) << r.screen;
    EXPECT_NE(r.screen.find(L"3   wow64             1"), std::wstring::npos) << r.screen;
    EXPECT_NE(r.screen.find(L"3 Validating package..."), std::wstring::npos) << r.screen;
    EXPECT_NE(r.screen.find(L"3 Extracting license.rtf..."), std::wstring::npos) << r.screen;
    EXPECT_NE(r.screen.find(L"3 Running in 'install' mode..."), std::wstring::npos) << r.screen;
    // The installation's own lines: each step, each file, the registration and the record.
    for (const wchar_t* line : {L"3 Commencing installation...", L"2 Creating folder [", L"2 Extracting files...",
                                L"2   valmox2.exe", L"2 Creating program group [Valmox 2] ...",
                                L"2 Adding uninstallation entry to registy [HKLM] ...",
                                L"2 Saving uninstallation details to ", L"2 Completed"})
        EXPECT_NE(r.screen.find(line), std::wstring::npos) << line << "\n" << r.screen;
    EXPECT_NE(r.screen.find(L"Completed with 0"), std::wstring::npos) << r.screen;
    // Every log line carries the time stamp: "yyyy.mm.dd hh:mm:ss.mmm (UTC+h) ".
    EXPECT_NE(r.screen.find(L" (UTC+"), std::wstring::npos) << r.screen;
}

TEST(console_run, the_version_of_the_e_file_chooses_the_logged_branch)
{
    // Which mode line appears depends on the version of the file passed with -e, not on the
    // registry.
    const std::wstring update_line = L"3 Running in 'update' mode...";
    const std::wstring install_line = L"3 Running in 'install' mode...";
    const struct {
        const wchar_t* file;  // below the programs' folder
        DWORD exit_code;
        bool update;
        bool install;
    } cases[] = {
        {L"valmox2.exe", 0u, true, false},
        {L"version-0\\valmox2.exe", 0u, false, true},
        {L"run_limited.exe", 107u, false, false},  // no version resource: no branch is taken
    };
    for (const auto& c : cases) {
        // A copy: the update writes over the file it is given.
        scratch_folder folder(L"vx-console-e");
        const std::wstring copy = folder / L"valmox2.exe";
        // Every source is copied under the same name, valmox2.exe, so only the file's contents
        // differ between cases.
        ASSERT_TRUE(CopyFileW((bin_folder() + c.file).c_str(), copy.c_str(), FALSE));
        console_run r = run_with_console(L"--console --hidden -e \"" + copy + L"\"");
        remove_installations();
        ASSERT_TRUE(r.finished) << c.file;
        EXPECT_EQ(r.exit_code, c.exit_code) << c.file;
        EXPECT_NE(r.screen.find(L"3 Extracting license.rtf..."), std::wstring::npos) << r.screen;
        EXPECT_EQ(count(r.screen, update_line), c.update ? 1u : 0u) << r.screen;
        EXPECT_EQ(count(r.screen, install_line), c.install ? 1u : 0u) << r.screen;
        // -e names the copy: the registration is not read.
        EXPECT_EQ(r.screen.find(L"uninstall key is present"), std::wstring::npos) << r.screen;
        EXPECT_NE(r.screen.find(L"Completed with " + std::to_wstring(c.exit_code)), std::wstring::npos) << r.screen;
    }
}

TEST(console_run, an_installed_copy_is_found_and_updated)
{
    // Installed by the setup itself, for one user and for everyone; the current user's wins.
    const struct {
        const wchar_t* install;
        const wchar_t* root;
    } cases[] = {
        {L"-Q --as-user", L"HKCU"},
        {L"-Q --as-admin", L"HKLM"},
    };
    for (const auto& c : cases) {
        // The HKLM case checks the folder for everyone, the HKCU case the current user's folder.
        const install_layout l = layout_of(std::wstring(c.root) == L"HKLM");
        // A hidden install runs first, so the console run that follows finds an existing
        // installation and updates it.
        ASSERT_EQ(run_program(bin_folder() + L"valmox2-setup-demo.exe", c.install).exit_code, 0u);
        console_run r = run_with_console(L"--console --hidden");
        remove_installations();
        ASSERT_TRUE(r.finished) << c.root;
        EXPECT_EQ(r.exit_code, 0u) << r.screen;
        for (const std::wstring& line :
             {std::wstring(L"3 ") + c.root + L" uninstall key is present", std::wstring(L"3 Version from registry: [Valmox 2 / Release 81.23]"),
              L"3 InstallLocation: [" + l.dir + L"]", std::wstring(L"3 Version from exe: 1.81.23.0"),
              std::wstring(L"3 Running in 'update' mode..."), std::wstring(L"3 Commencing update..."),
              L"3 Updating default exe - " + l.dir + L"valmox2.exe", std::wstring(L"3 Exe is now available"),
              std::wstring(L"3 Saved the undo info"), std::wstring(L"3 Update completed")})
            EXPECT_EQ(count(r.screen, line), 1u) << line << "\n" << r.screen;
        // Finding an installed copy must rule out the install branch entirely.
        EXPECT_EQ(r.screen.find(L"'install' mode"), std::wstring::npos) << r.screen;
    }
}

TEST(console_run, rejected_command_line_shows_why)
{
    console_run r = run_with_console(L"--console --bogus");
    ASSERT_TRUE(r.finished);
    // The exit code must also appear in the log's closing line, as the Completed check below
    // shows.
    EXPECT_EQ(r.exit_code, 102u);
    EXPECT_NE(r.screen.find(L"3   [--bogus]"), std::wstring::npos) << r.screen;
    EXPECT_NE(r.screen.find(L"0     Unrecognized parameter"), std::wstring::npos) << r.screen;
    EXPECT_NE(r.screen.find(L"Completed with 102"), std::wstring::npos) << r.screen;
    // No environment section is logged, so the rejection happens before that part of the run.
    EXPECT_EQ(r.screen.find(L"Environment:"), std::wstring::npos) << r.screen;
}

}  // namespace
