#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "support/installation.h"
#include "support/process_runner.h"

namespace {

// System libraries the setup uses that are not among the system's known DLLs: a copy of each,
// planted beside the setup in its download folder, must never be loaded. The test's environment
// makes Wine prefer a DLL found on the search path over its own, as Windows does for these.
// version.dll is left out: Wine's own advapi32 imports it and resolves it through the search path
// when the process starts, before any code of the setup runs, which Windows does not do for the
// dependencies of its known DLLs.
const wchar_t* const planted_names[] = {L"crypt32.dll", L"wintrust.dll", L"RichEd20.dll", L"Msftedit.dll"};

std::vector<std::wstring> markers_in(const std::wstring& folder)
{
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"*.loaded").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return found;
    do
        found.push_back(data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    return found;
}

void remove_markers(const std::wstring& folder)
{
    for (const auto& name : markers_in(folder))
        DeleteFileW((folder + name).c_str());
}

TEST(dll_planting, planted_system_libraries_are_never_loaded)
{
    scratch_folder downloads(L"vx-downloads");
    const std::wstring& folder = downloads.path();
    for (const wchar_t* name : planted_names)
        ASSERT_TRUE(CopyFileW((bin_folder() + L"planted.dll").c_str(), (folder + name).c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((bin_folder() + L"naive_loader.exe").c_str(), (folder + L"naive_loader.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((bin_folder() + L"valmox2-setup-demo.exe").c_str(),
                          (folder + L"valmox2-setup-demo.exe").c_str(), FALSE));

    // Control: a program that searches for these libraries by name picks up the planted ones here.
    std::wstring names;
    for (const wchar_t* name : planted_names)
        names += std::wstring(L" ") + name;
    run_result control = run_program(folder + L"naive_loader.exe", names);
    ASSERT_TRUE(control.finished);
    ASSERT_EQ(markers_in(folder).size(), std::size(planted_names)) << "the planted DLLs would not be found at all";
    remove_markers(folder);

    // The setup validates its package (crypt32, wintrust), reads versions (version) and prepares
    // the licence page (rich edit) - all from the system folder.
    run_result setup = run_program(folder + L"valmox2-setup-demo.exe", L"--hidden");
    remove_installations();
    ASSERT_TRUE(setup.finished);
    EXPECT_EQ(setup.exit_code, 0u);
    std::vector<std::wstring> loaded = markers_in(folder);
    for (const auto& name : loaded)
        ADD_FAILURE() << "planted DLL loaded: " << std::string(name.begin(), name.end());
}

}  // namespace
