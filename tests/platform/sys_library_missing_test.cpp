// A system that lacks one of the libraries loaded on first use: ctest runs this program with
// Wine told to refuse wintrust.dll (WINEDLLOVERRIDES, see sys.cmake), as a stripped-down Windows
// image without it would.
#include <gtest/gtest.h>

#include <windows.h>

#include "package/signature.h"
#include "platform/entry_points.h"
#include "platform/system_library.h"
#include "sys_test_support.h"

namespace {

TEST(system_library_missing, reported_on_every_use_after_one_load)
{
    const std::wstring package = bin_folder() + L"valmox2-setup-demo.exe";
    const unsigned long loads = system_library_loads();
    for (int call = 0; call < 2; ++call) {
        collect_errors cb;
        EXPECT_FALSE(verify_trust(package, &cb)) << call;
        ASSERT_EQ(cb.records.size(), 1u) << call;
        EXPECT_EQ(cb.records[0].api, "LoadLibrary");
        EXPECT_EQ(cb.records[0].code, static_cast<unsigned long>(ERROR_MOD_NOT_FOUND));
        EXPECT_EQ(cb.records[0].details, "wintrust.dll");

        HMODULE module = reinterpret_cast<HMODULE>(1);
        EXPECT_FALSE(load_system_dll(system_dll::wintrust, module));
        EXPECT_EQ(module, nullptr);
    }
    EXPECT_EQ(system_library_loads(), loads + 1);
    EXPECT_EQ(GetModuleHandleW(L"wintrust.dll"), nullptr);
}

// The other libraries do not depend on it.
TEST(system_library_missing, other_libraries_still_load)
{
    for (system_dll library : {system_dll::version, system_dll::crypt32, system_dll::msftedit}) {
        collect_errors cb;
        HMODULE module = nullptr;
        EXPECT_TRUE(load_system_dll(library, module, &cb)) << static_cast<int>(library);
        EXPECT_NE(module, nullptr);
        EXPECT_TRUE(cb.records.empty());
    }
}

}  // namespace
