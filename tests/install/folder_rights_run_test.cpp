// Whole unattended installations for everyone with the real setup: a folder outside the system's
// program files folders inherits rights under which any user may add files to it (a DLL beside
// the application among them), so the installation gives it the rights of a program folder; a
// folder under program files keeps what it inherits from there. The run's log says when it does;
// the rights are read back from the folder where Wine keeps them (Wine 8 answers success without
// keeping a list that it cannot map to the Unix mode bits, so this is asked of it first).
#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/installation.h"
#include "support/process_runner.h"
#include "support/scratch_folder.h"

namespace {

std::string utf8(const std::wstring& text)
{
    char buffer[4096] = {};
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, buffer, sizeof buffer, nullptr, nullptr);
    return buffer;
}

std::string sid_text(PSID sid)
{
    wchar_t* text = nullptr;
    if (!sid || !ConvertSidToStringSidW(sid, &text))
        return "<none>";
    const std::string result = utf8(text);
    LocalFree(text);
    return result;
}

// A folder's owner, whether its list inherits from the parent, and its entries as
// "<type> <flags> <mask> <SID>", sorted.
struct folder_rights {
    bool read = false;
    std::string owner;
    bool inherits = true;
    std::vector<std::string> entries;
};

folder_rights rights_of(const std::wstring& path)
{
    folder_rights rights;
    PSID owner = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              &owner, nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS)
        return rights;
    rights.read = true;
    rights.owner = sid_text(owner);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (GetSecurityDescriptorControl(descriptor, &control, &revision))
        rights.inherits = (control & SE_DACL_PROTECTED) == 0;
    for (DWORD i = 0; list && i < list->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* entry = nullptr;
        if (!GetAce(list, i, reinterpret_cast<void**>(&entry)))
            continue;
        char head[64];
        std::snprintf(head, sizeof head, "%u %02x %08lx ", entry->Header.AceType, entry->Header.AceFlags,
                      entry->Mask);
        rights.entries.push_back(head + sid_text(&entry->SidStart));
    }
    std::sort(rights.entries.begin(), rights.entries.end());
    LocalFree(descriptor);
    return rights;
}

// Gives a scratch folder a protected list of one entry and reads it back.
bool wine_keeps_rights(const std::wstring& folder)
{
    BYTE system[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof system;
    alignas(DWORD) BYTE room[256];
    auto* list = reinterpret_cast<ACL*>(room);
    std::wstring name = folder;
    return CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &size) &&
           InitializeAcl(list, sizeof room, ACL_REVISION) &&
           AddAccessAllowedAceEx(list, ACL_REVISION, 3, FILE_ALL_ACCESS, system) &&
           SetNamedSecurityInfoW(&name[0], SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                 nullptr, nullptr, list, nullptr) == ERROR_SUCCESS &&
           !rights_of(folder).inherits;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

class folder_rights_run : public testing::Test {
protected:
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }
    void clean()
    {
        remove_installations();
        remove_installation(outside_);
        RemoveDirectoryW(outside_.dir.c_str());
    }

    install_layout outside_ = [] {
        install_layout l = layout_of(true);
        l.dir = L"C:\\Valmox Test Rights\\";
        return l;
    }();
};

TEST_F(folder_rights_run, a_folder_outside_program_files_gets_the_rights_of_a_program_folder)
{
    // Read and execute for Users, full control for SYSTEM and Administrators, each inherited by
    // files (01) and folders (02) below.
    const std::vector<std::string> program_folder = {
        "0 03 001200a9 S-1-5-32-545",
        "0 03 001f01ff S-1-5-18",
        "0 03 001f01ff S-1-5-32-544",
    };
    // The folder that the user made before the installation gets them as well as a new one.
    for (bool made_before : {false, true}) {
        SCOPED_TRACE(made_before ? "a folder that was there" : "a new folder");
        if (made_before)
            ASSERT_TRUE(CreateDirectoryW(outside_.dir.c_str(), nullptr));
        scratch_folder folder(L"vx-folder-rights");
        const std::wstring settings = folder.path() + L"valmox2-setup-00000000c0ffee02.ini";
        const std::wstring log = folder.path() + L"run.log";
        ASSERT_TRUE(write_file_bytes(settings, "\xEF\xBB\xBF\r\ninstall.path " + utf8(outside_.dir) +
                                                   "\r\ninstall.as_admin 1\r\ninstall.uninstaller 1\r\n"
                                                   "install.group Valmox 2\r\nui.mode 3\r\n"));
        const run_result r = run_program(bin_folder() + L"valmox2-setup-demo.exe",
                                         L"--log \"" + log + L"\" --elevating --install \"" + settings + L"\"");
        ASSERT_TRUE(r.finished);
        ASSERT_EQ(r.exit_code, 0u);
        ASSERT_NE(read_file_bytes(outside_.dir + L"valmox2.exe"), "<missing>");
        EXPECT_NE(read_file_bytes(log).find(" 2 Protecting folder [" + utf8(outside_.dir) + "] ...\r\n"),
                  std::string::npos)
            << read_file_bytes(log);

        if (!wine_keeps_rights(folder.path())) {
            std::printf("[  NOTE    ] this Wine keeps no folder rights: they are not read back\n");
        } else {
            const folder_rights rights = rights_of(outside_.dir);
            ASSERT_TRUE(rights.read);
            EXPECT_EQ(rights.owner, "S-1-5-32-544");
            EXPECT_FALSE(rights.inherits);
            EXPECT_EQ(joined(rights.entries), joined(program_folder));
        }
        clean();
    }
}

TEST_F(folder_rights_run, a_folder_under_program_files_keeps_the_rights_it_inherits)
{
    const install_layout l = layout_of(true);
    scratch_folder folder(L"vx-folder-rights");
    const std::wstring log = folder.path() + L"run.log";
    const run_result r = run_program(bin_folder() + L"valmox2-setup-demo.exe", L"-Q --as-admin --log \"" + log + L"\"");
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exit_code, 0u);
    ASSERT_NE(read_file_bytes(l.dir + L"valmox2.exe"), "<missing>");
    EXPECT_NE(read_file_bytes(log).find(" 2 Creating folder ["), std::string::npos) << read_file_bytes(log);
    EXPECT_EQ(read_file_bytes(log).find("Protecting folder"), std::string::npos) << read_file_bytes(log);
    const folder_rights rights = rights_of(l.dir);
    ASSERT_TRUE(rights.read);
    EXPECT_TRUE(rights.inherits);
    for (const std::string& entry : rights.entries)
        EXPECT_EQ(entry.find("S-1-5-32-545"), std::string::npos) << joined(rights.entries);
}

}  // namespace
