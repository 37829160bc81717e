#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/handles.h"
#include "setup/setup_context.h"
#include "support/capture_logger.h"

namespace {

// The test runs in the 64-bit prefix (WOW64, as on 64-bit Windows) and again in a 32-bit one;
// the test command says which.
bool expect_wow64()
{
    const char* value = std::getenv("VX_EXPECT_WOW64");
    return value == nullptr || std::string(value) != "0";
}

std::wstring environment(const wchar_t* name)
{
    wchar_t buffer[32768];
    DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    return std::wstring(buffer, n);
}

TEST(probe, fills_rights_paths_and_version)
{
    setup_context2 ctx;
    ASSERT_TRUE(ctx.probe(L"Valmox 2"));

    // Wine starts every process with a full administrator token.
    EXPECT_TRUE(ctx.is_admin);
    EXPECT_EQ(ctx.elevation, 3u);
    EXPECT_FALSE(ctx.needs_elevation);

    EXPECT_EQ(ctx.wow64, expect_wow64());
    EXPECT_EQ(ctx.registry_view, expect_wow64() ? 0x100u : 0u);
    // The 64-bit program files folder even from this 32-bit process: never "Program Files (x86)".
    EXPECT_EQ(ctx.path_admin, environment(L"SystemDrive") + L"\\Program Files\\Valmox 2");
    EXPECT_EQ(ctx.path_user, environment(L"USERPROFILE") + L"\\Program Files\\Valmox 2");

    EXPECT_EQ(ctx.self.substr(ctx.self.size() - 21), L"\\setup_probe_test.exe");
    EXPECT_EQ(ctx.package_path, ctx.self);
    EXPECT_EQ(version_text(ctx.package_version), "1.81.23.0");
}

TEST(probe, environment_log_lines)
{
    setup_context2 ctx;
    ctx.log_environment();  // with the null logger: nothing, and nothing to see
    auto* log = new capture_logger;
    ctx.set_logger(log);
    ctx.is_admin = true;
    ctx.elevation = 2;
    ctx.needs_elevation = true;
    ctx.wow64 = false;
    ctx.self = L"C:\\d\\setup.exe";
    ctx.path_admin = L"C:\\Program Files\\Valmox 2";
    ctx.path_user = std::wstring(L"C:\\Users\\J") + wchar_t(0x00F6) + L"rg\\Program Files\\Valmox 2";
    ctx.log_environment();
    EXPECT_EQ(log->text,
              "3 Environment:\n"
              "3   is_admin          1\n"
              "3   elevation         2\n"
              "3   needs_elevation   1\n"
              "3   wow64             0\n"
              "3   self              C:\\d\\setup.exe\n"
              "3   path_admin        C:\\Program Files\\Valmox 2\n"
              "3   path_user         C:\\Users\\J\xC3\xB6rg\\Program Files\\Valmox 2\n");
    log->release();
}

TEST(probe, settings_problems_are_logged)
{
    setup_context2 ctx;
    auto* log = new capture_logger;
    ctx.set_logger(log);
    ctx.unrecognized_key({"", "C:\\t\\s.ini", 4, "install.colour", ""});
    ctx.invalid_value({"", "C:\\t\\s.ini", 7, "ui.mode", "fast"});
    ctx.invalid_value({"out of range", "s.ini", 2, "ui.mode", "9999999999"});
    EXPECT_EQ(log->text,
              "0 Unrecognized ini key [install.colour] in file [C:\\t\\s.ini], line 4\n"
              "0 Invalid ini value for key [ui.mode] in file [C:\\t\\s.ini], line 7 - [fast]\n"
              "0 Invalid ini value for key [ui.mode] in file [s.ini], line 2 - [9999999999]\n"
              "3 -> out of range\n");
    log->release();
}

TEST(probe, failures_reach_the_log_and_are_remembered)
{
    setup_context2 ctx;
    auto* log = new capture_logger;
    ctx.set_logger(log);
    ctx.errors().report("CreateFile", 5, L"C:\\x");
    ctx.errors().report("$IsFile", 12345, L"C:\\y");
    EXPECT_EQ(log->text, "0 CreateFile() failed with 5, C:\\x\n0 $IsFile() failed with 12345, C:\\y\n");
    EXPECT_EQ(ctx.errors().last().api, "$IsFile");
    log->release();
}

// The context and its failure logger each hold the logger while it is set, the logger already
// held may be handed in again, and both give their references back.
TEST(probe, logger_references_are_given_back)
{
    auto* log = new capture_logger;
    {
        setup_context2 ctx;
        ctx.set_logger(log);
        ctx.set_logger(log);
        ctx.errors().report("CreateFile", 5);
        ctx.set_logger(nullptr);
        ctx.errors().report("RegOpenKeyEx", 2);
        ctx.invalid_value({"", "s.ini", 1, "ui.mode", "fast"});
        ctx.set_logger(log);
    }
    EXPECT_EQ(log->text, "0 CreateFile() failed with 5\n");
    EXPECT_TRUE(log->release());  // the creator's reference was the last
}

// The machine field of kernel32.dll in the system folder, as this process sees the folder.
WORD system_kernel32_machine()
{
    wchar_t system[MAX_PATH];
    UINT n = GetSystemDirectoryW(system, MAX_PATH);
    std::wstring path = std::wstring(system, n) + L"\\kernel32.dll";
    const unique_hfile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return 0;
    IMAGE_DOS_HEADER dos{};
    IMAGE_FILE_HEADER header{};
    DWORD read = 0;
    DWORD signature = 0;
    const bool ok = ReadFile(file.get(), &dos, sizeof dos, &read, nullptr) && read == sizeof dos &&
                    SetFilePointer(file.get(), dos.e_lfanew, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
                    ReadFile(file.get(), &signature, sizeof signature, &read, nullptr) &&
                    ReadFile(file.get(), &header, sizeof header, &read, nullptr) && read == sizeof header;
    return ok ? header.Machine : 0;
}

TEST(probe, redirection_is_switched_off_once)
{
    setup_context2 ctx;
    ASSERT_TRUE(ctx.probe(L"Valmox 2"));
    EXPECT_EQ(system_kernel32_machine(), IMAGE_FILE_MACHINE_I386);
    ASSERT_TRUE(ctx.disable_fs_redirection());
    EXPECT_EQ(ctx.fs_redirect_off, expect_wow64());
    if (expect_wow64()) {
        // The real system folder now shows through: its kernel32 is the 64-bit one.
        EXPECT_EQ(system_kernel32_machine(), IMAGE_FILE_MACHINE_AMD64);
        // Switching it off twice would lose the value that switches it back on.
        EXPECT_DEATH((void)ctx.disable_fs_redirection(), "");
    }
}

}  // namespace
