// The libraries loaded on first use (entry_points.h), under Wine: in the 64-bit prefix (WOW64, as
// on 64-bit Windows) and again in a 32-bit prefix (VX_EXPECT_WOW64=0). The first suites need
// libraries this process has not loaded yet, so they come first in the file and each uses
// libraries no earlier test touches.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "package/signature.h"
#include "platform/entry_points.h"
#include "platform/file_version.h"
#include "platform/handles.h"
#include "platform/system_library.h"
#include "platform/wow64.h"
#include "setup/product.h"
#include "sys_pe_machine.h"
#include "sys_test_support.h"

namespace {

bool expect_wow64()
{
    const char* value = std::getenv("VX_EXPECT_WOW64");
    return value == nullptr || std::string(value) != "0";
}

std::wstring lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

// Where 32-bit system libraries must come from, named without asking the code under test.
std::wstring expected_library_folder()
{
    wchar_t windows[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    return lower(std::wstring(windows, length) + (expect_wow64() ? L"\\syswow64\\" : L"\\system32\\"));
}

std::wstring module_path(HMODULE module)
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return lower(std::wstring(path, length));
}

bool class_registered(const wchar_t* name)
{
    WNDCLASSEXW info = {};
    info.cbSize = sizeof info;
    return GetClassInfoExW(nullptr, name, &info) != FALSE;
}

std::wstring signed_package()
{
    return bin_folder() + L"valmox2-setup-demo.exe";
}

std::string first_record(const collect_errors& cb)
{
    return cb.records.empty() ? std::string() : describe(cb.records[0]);
}

// Switches the calling thread's WOW64 file-system redirection off for a scope, as the setup's
// installing thread does; does nothing in the 32-bit prefix, which has no redirection.
class redirection_off {
public:
    explicit redirection_off(collect_errors& cb) : cb_(cb) { off_ = expect_wow64() && disable_fs_redirection(saved_, &cb_); }
    ~redirection_off()
    {
        if (off_) {
            EXPECT_TRUE(revert_fs_redirection(saved_, &cb_));
        }
    }
    redirection_off(const redirection_off&) = delete;
    redirection_off& operator=(const redirection_off&) = delete;
    bool in_effect() const { return off_ || !expect_wow64(); }

private:
    collect_errors& cb_;
    void* saved_ = nullptr;
    bool off_ = false;
};

struct racer {
    HANDLE start = nullptr;
    HMODULE module = nullptr;
    bool loaded = false;
};

DWORD WINAPI race_to_load(void* parameter)
{
    auto* r = static_cast<racer*>(parameter);
    WaitForSingleObject(r->start, INFINITE);
    r->loaded = load_system_dll(system_dll::riched20, r->module);
    return 0;
}

// Threads released together all ask for a library nobody has loaded: the loader is asked once
// and every thread gets the same module.
TEST(system_library_first_use, threads_arriving_together_load_the_library_once)
{
    ASSERT_EQ(GetModuleHandleW(L"RichEd20.dll"), nullptr) << "the test needs the first load of RichEd20.dll";
    ASSERT_FALSE(class_registered(L"RichEdit20W"));
    unique_handle start(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(start.valid());
    const unsigned long loads = system_library_loads();

    std::vector<racer> racers(8);
    std::vector<unique_handle> threads;
    std::vector<HANDLE> waits;
    for (racer& r : racers) {
        r.start = start.get();
        threads.emplace_back(CreateThread(nullptr, 0, race_to_load, &r, 0, nullptr));
        ASSERT_TRUE(threads.back().valid());
        waits.push_back(threads.back().get());
    }
    ASSERT_TRUE(SetEvent(start.get()));
    ASSERT_EQ(WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), TRUE, INFINITE), WAIT_OBJECT_0);

    EXPECT_EQ(system_library_loads(), loads + 1);
    for (const racer& r : racers) {
        EXPECT_TRUE(r.loaded);
        EXPECT_EQ(r.module, racers[0].module);
    }
    EXPECT_EQ(module_path(racers[0].module), expected_library_folder() + L"riched20.dll");
    EXPECT_TRUE(class_registered(L"RichEdit20W"));
}

// The setup switches redirection off on its installing thread, where "System32" names the 64-bit
// folder. A library first needed there still comes from the 32-bit folder, and its entry points
// work: the signer and the trust of the signed demo package, and the version resource (version.dll
// itself is already in the process: Wine's advapi32 imports it). Both sets are resolved before
// they are used, because the signer check makes crypt32 load wintrust by name on its own.
TEST(system_library_first_use, first_loads_with_redirection_off_come_from_the_32_bit_system_folder)
{
    const wchar_t* const libraries[] = {L"crypt32.dll", L"wintrust.dll"};
    for (const wchar_t* name : libraries)
        ASSERT_EQ(GetModuleHandleW(name), nullptr) << "the test needs the first load of each library";
    ASSERT_EQ(is_wow64(), expect_wow64());

    collect_errors cb;
    file_version version;
    bool version_read = false, signer_checked = false, trusted = false;
    {
        redirection_off off(cb);
        ASSERT_TRUE(off.in_effect()) << first_record(cb);
        const crypt32_functions* crypt32 = nullptr;
        const wintrust_functions* wintrust = nullptr;
        ASSERT_TRUE(get_system_functions(crypt32, &cb)) << first_record(cb);
        ASSERT_TRUE(get_system_functions(wintrust, &cb)) << first_record(cb);
        version_read = read_file_version(nullptr, version, &cb);
        signer_checked = check_signer(signed_package(), product::signer, &cb);
        trusted = verify_trust(signed_package(), &cb);
    }
    EXPECT_TRUE(version_read);
    EXPECT_EQ(version_text(version), "1.81.23.0");
    EXPECT_TRUE(signer_checked);
    EXPECT_TRUE(trusted);
    EXPECT_TRUE(cb.records.empty()) << first_record(cb);
    for (const wchar_t* name : libraries)
        EXPECT_EQ(module_path(GetModuleHandleW(name)), expected_library_folder() + lower(name));
}

// The folder answers the same whether the calling thread has redirection on or off, and holds
// 32-bit images while it is off (where System32 holds the 64-bit ones).
TEST(system_library_folder, is_the_32_bit_system_folder_whatever_the_redirection)
{
    for (bool switch_off : {false, true}) {
        collect_errors cb;
        std::wstring folder;
        WORD kernel32 = 0;
        {
            std::optional<redirection_off> off;
            if (switch_off) {
                off.emplace(cb);
                ASSERT_TRUE(off->in_effect()) << first_record(cb);
            }
            ASSERT_TRUE(get_system_library_folder(folder, &cb));
            kernel32 = sys_pe_machine(folder + L"kernel32.dll");
        }
        EXPECT_EQ(lower(folder), expected_library_folder()) << switch_off;
        EXPECT_EQ(kernel32, IMAGE_FILE_MACHINE_I386) << switch_off;
        EXPECT_TRUE(cb.records.empty()) << first_record(cb);
    }
}

// Every library by its file name, loaded once; the rich edit libraries register their classes.
TEST(system_library, each_library_is_loaded_once_from_the_32_bit_system_folder)
{
    const struct {
        system_dll library;
        const wchar_t* file_name;
        const wchar_t* window_class;  // registered by loading the library
        // False for a library Wine loads into every process before the program runs (its
        // advapi32 imports version.dll): the module keeps the name Wine's loader gave it.
        bool first_loaded_by_the_program;
    } cases[] = {
        {system_dll::version, L"version.dll", nullptr, false},
        {system_dll::crypt32, L"crypt32.dll", nullptr, true},
        {system_dll::wintrust, L"wintrust.dll", nullptr, true},
        {system_dll::riched20, L"RichEd20.dll", L"RichEdit20W", true},
        {system_dll::msftedit, L"Msftedit.dll", L"RICHEDIT50W", true},
        {system_dll::msimg32, L"msimg32.dll", nullptr, true},
        {system_dll::gdiplus, L"gdiplus.dll", nullptr, true},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(system_dll_name(c.library), c.file_name);
        collect_errors cb;
        HMODULE first = nullptr;
        ASSERT_TRUE(load_system_dll(c.library, first, &cb)) << first_record(cb);
        const unsigned long loads = system_library_loads();
        HMODULE again = nullptr;
        ASSERT_TRUE(load_system_dll(c.library, again, &cb));
        EXPECT_EQ(system_library_loads(), loads) << "asked the loader again for " << system_dll_name(c.library);
        EXPECT_EQ(again, first);
        if (c.first_loaded_by_the_program) {
            EXPECT_EQ(module_path(first), expected_library_folder() + lower(c.file_name));
        } else {
            EXPECT_EQ(first, GetModuleHandleW(c.file_name));
        }
        if (c.window_class) {
            EXPECT_TRUE(class_registered(c.window_class));
        }
        EXPECT_TRUE(cb.records.empty()) << first_record(cb);
    }
}

// A set naming an export its library lacks is refused as a whole, by that name, without another
// load of the library.
struct version_functions_with_a_missing_entry {
    static constexpr system_dll library = system_dll::version;
    decltype(&::GetFileVersionInfoSizeW) GetFileVersionInfoSizeW = nullptr;
    FARPROC missing = nullptr;
    decltype(&::VerQueryValueW) VerQueryValueW = nullptr;

    template <typename Visitor>
    void visit(Visitor& v)
    {
        v("GetFileVersionInfoSizeW", GetFileVersionInfoSizeW);
        v("VxNoSuchExport", missing);
        v("VerQueryValueW", VerQueryValueW);
    }
};

TEST(system_library, missing_entry_point_is_reported_by_name)
{
    HMODULE version = nullptr;
    ASSERT_TRUE(load_system_dll(system_dll::version, version));
    const unsigned long loads = system_library_loads();
    for (int call = 0; call < 2; ++call) {
        collect_errors cb;
        const version_functions_with_a_missing_entry* functions = nullptr;
        EXPECT_FALSE(get_system_functions(functions, &cb));
        EXPECT_EQ(functions, nullptr);
        ASSERT_EQ(cb.records.size(), 1u) << call;
        EXPECT_EQ(cb.records[0].api, "$GetProcAddress");
        EXPECT_EQ(cb.records[0].code, check_failed);
        EXPECT_EQ(cb.records[0].details, "VxNoSuchExport");
    }
    EXPECT_EQ(system_library_loads(), loads);

    // The complete set of the same library is served.
    collect_errors cb;
    const version_functions* complete = nullptr;
    ASSERT_TRUE(get_system_functions(complete, &cb));
    EXPECT_EQ(reinterpret_cast<void*>(complete->VerQueryValueW),
              reinterpret_cast<void*>(GetProcAddress(version, "VerQueryValueW")));
    EXPECT_TRUE(cb.records.empty());
}

}  // namespace
