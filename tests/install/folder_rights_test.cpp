// The rights of a program folder as the program builds them, entry by entry, and what applying a
// folder's rights hands to the system: Wine keeps no rights of files, so the descriptor itself is
// read here, and the writes through the stand-in of the system's calls (kept_folder_security.h).
#include <gtest/gtest.h>

#include <windows.h>

#include <sddl.h>

#include <cstring>
#include <string>

#include "kept_folder_security.h"
#include "platform/folder_rights.h"
#include "platform/long_path.h"
#include "support/scratch_folder.h"

namespace {

std::string sid_text(PSID sid)
{
    wchar_t* text = nullptr;
    if (!sid || !ConvertSidToStringSidW(sid, &text))
        return "<none>";
    const std::wstring wide = text;
    LocalFree(text);
    return std::string(wide.begin(), wide.end());
}

// The program folder's rights in the system's text form, as Wine writes it.
const wchar_t program_folder_sddl[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

TEST(program_folder_rights, three_inherited_entries_in_order_under_a_protected_list_owned_by_administrators)
{
    program_folder_rights rights;
    std::memset(&rights, 0xCC, sizeof rights);  // nothing may depend on what the room held
    ASSERT_TRUE(build_program_folder_rights(rights));
    void* descriptor = rights.descriptor;
    ASSERT_TRUE(IsValidSecurityDescriptor(descriptor));

    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_EQ(control & (SE_SELF_RELATIVE | SE_DACL_PRESENT | SE_DACL_PROTECTED),
              SE_SELF_RELATIVE | SE_DACL_PRESENT | SE_DACL_PROTECTED);
    EXPECT_EQ(control & (SE_DACL_DEFAULTED | SE_OWNER_DEFAULTED | SE_SACL_PRESENT | SE_GROUP_DEFAULTED), 0);

    PSID owner = nullptr;
    BOOL defaulted = TRUE;
    ASSERT_TRUE(GetSecurityDescriptorOwner(descriptor, &owner, &defaulted));
    EXPECT_EQ(sid_text(owner), "S-1-5-32-544");
    EXPECT_FALSE(defaulted);
    PSID group = &group;
    ASSERT_TRUE(GetSecurityDescriptorGroup(descriptor, &group, &defaulted));
    EXPECT_EQ(group, nullptr);

    BOOL present = FALSE;
    ACL* list = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted));
    ASSERT_TRUE(present);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(IsValidAcl(list));
    // SYSTEM and Administrators full control, Users read and execute; each inherited by files
    // (OBJECT_INHERIT_ACE) and folders (CONTAINER_INHERIT_ACE) below, none marked as inherited
    // itself, none only for what is below.
    struct entry {
        const char* sid;
        DWORD mask;
    };
    const entry expected[] = {
        {"S-1-5-18", 0x001F01FF},
        {"S-1-5-32-544", 0x001F01FF},
        {"S-1-5-32-545", 0x001200A9},
    };
    ASSERT_EQ(list->AceCount, 3u);
    for (DWORD i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(list, i, reinterpret_cast<void**>(&ace)));
        EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(ace->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        EXPECT_EQ(ace->Mask, expected[i].mask);
        EXPECT_EQ(sid_text(&ace->SidStart), expected[i].sid);
        EXPECT_EQ(ace->Header.AceSize, sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(&ace->SidStart));
    }
    EXPECT_EQ(sddl_of(descriptor), program_folder_sddl);
}

TEST(program_folder_rights, protecting_a_folder_hands_the_system_a_protected_list_and_its_owner)
{
    scratch_folder scratch(L"vx-folder-rights");
    forget_folder_security();
    ASSERT_TRUE(protect_folder(scratch.path()));
    ASSERT_EQ(folder_security_writes().size(), 1u);
    const folder_security_write& write = folder_security_writes()[0];
    EXPECT_EQ(write.path, long_form(scratch.path()));
    EXPECT_EQ(write.what, DWORD(OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                PROTECTED_DACL_SECURITY_INFORMATION));
    EXPECT_EQ(write.sddl, program_folder_sddl);
    unique_local read;
    ASSERT_TRUE(read_folder_rights(scratch.path(), read));
    EXPECT_EQ(sddl_of(read.get()), program_folder_sddl);
    forget_folder_security();
}

TEST(program_folder_rights, a_missing_folder_is_reported_with_its_path)
{
    struct collect : api_error_cb {
        void on_error(const api_error& record) override { records.push_back(record); }
        std::vector<api_error> records;
    } cb;
    scratch_folder scratch(L"vx-folder-rights");
    const std::wstring missing = scratch.path() + L"missing\\";
    unique_local read;
    EXPECT_FALSE(read_folder_rights(missing, read, &cb));
    EXPECT_FALSE(protect_folder(missing, &cb));
    ASSERT_EQ(cb.records.size(), 2u);
    EXPECT_EQ(cb.records[0].api, "GetNamedSecurityInfo");
    EXPECT_EQ(cb.records[1].api, "SetNamedSecurityInfo");
    for (const api_error& record : cb.records) {
        EXPECT_NE(record.code, 0u);
        EXPECT_NE(record.details.find("missing"), std::string::npos) << record.details;
    }
}

// Rights read from a folder go back as they were: the owner, the list, and a protected list
// protected again, one that is not taking the parent's entries back.
TEST(program_folder_rights, rights_read_before_are_applied_with_their_own_protection)
{
    struct case_t {
        const wchar_t* sddl;
        DWORD protection;
    };
    const case_t cases[] = {
        {L"O:S-1-5-21-7-8-9-1001D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;S-1-5-21-7-8-9-1001)", PROTECTED_DACL_SECURITY_INFORMATION},
        {L"O:BUD:(A;OICI;FA;;;BA)(A;OICIID;0x1200a9;;;WD)", UNPROTECTED_DACL_SECURITY_INFORMATION},
        {L"O:BAD:P", PROTECTED_DACL_SECURITY_INFORMATION},  // an empty list: nobody may enter
    };
    scratch_folder scratch(L"vx-folder-rights");
    for (const case_t& c : cases) {
        SCOPED_TRACE(std::string(c.sddl, c.sddl + wcslen(c.sddl)));
        forget_folder_security();
        unique_local descriptor;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.sddl, SDDL_REVISION_1, descriptor.put(), nullptr));
        ASSERT_TRUE(apply_folder_rights(scratch.path(), descriptor.get()));
        ASSERT_EQ(folder_security_writes().size(), 1u);
        EXPECT_EQ(folder_security_writes()[0].what, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | c.protection);
        EXPECT_TRUE(folder_security_writes()[0].listed);
        EXPECT_EQ(folder_security_writes()[0].sddl, c.sddl);
    }
    forget_folder_security();
}

// No list at all (the system's NULL list, which lets everyone in) goes back as no list, not as an
// empty one, which would let nobody in. Made by hand: Wine reads "D:NO_ACCESS_CONTROL" as an empty
// list.
TEST(program_folder_rights, no_list_is_applied_as_no_list)
{
    BYTE admins[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof admins;
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &size));
    SECURITY_DESCRIPTOR absolute;
    ASSERT_TRUE(InitializeSecurityDescriptor(&absolute, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&absolute, admins, FALSE));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&absolute, TRUE, nullptr, FALSE));
    DWORD length = 0;
    MakeSelfRelativeSD(&absolute, nullptr, &length);
    unique_local descriptor(LocalAlloc(LMEM_FIXED, length));
    ASSERT_TRUE(MakeSelfRelativeSD(&absolute, descriptor.get(), &length));

    scratch_folder scratch(L"vx-folder-rights");
    forget_folder_security();
    ASSERT_TRUE(apply_folder_rights(scratch.path(), descriptor.get()));
    ASSERT_EQ(folder_security_writes().size(), 1u);
    EXPECT_EQ(folder_security_writes()[0].what,
              DWORD(OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION));
    EXPECT_FALSE(folder_security_writes()[0].listed);
    forget_folder_security();
}

}  // namespace
