// Removals by the real uninstall.exe of real installations whose undo record was edited after the
// installation, as a user who may write the installation folder could edit it: every line that
// names something the installation cannot have made (files and folders elsewhere, paths that
// escape with "..", relative paths, a drive root, foreign keys) must be left alone and named in the
// log, the rest removed, and the removal must end with 2; a record over 1 MiB removes nothing.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <functional>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/installation.h"
#include "support/machine_snapshot.h"
#include "support/process_runner.h"
#include "support/scratch_folder.h"
#include "support/utf8_text.h"

namespace {

const wchar_t foreign_key[] = L"Software\\VxTestForeign";
const char precious_bytes[] = "a letter the user wrote";
const char victim_bytes[] = "a file at the root of the drive";

std::wstring environment(const wchar_t* name)
{
    wchar_t value[MAX_PATH] = {};
    return GetEnvironmentVariableW(name, value, MAX_PATH) ? value : L"";
}

std::wstring temp_folder()
{
    wchar_t temp[MAX_PATH + 1] = {};
    return std::wstring(temp, GetTempPathW(MAX_PATH + 1, temp));
}

bool listed_by_system()
{
    return output_of(L"uninstaller.exe --list", 60000).find("Valmox 2") != std::string::npos;
}

bool key_exists(HKEY root, const std::wstring& key)
{
    HKEY opened = nullptr;
    const bool found = RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | install_view(), &opened) == ERROR_SUCCESS;
    if (opened)
        RegCloseKey(opened);
    return found;
}

// What a hostile record points at, none of it made by the installation: a file in a folder like
// the user's documents, an empty folder, a read-only file at the root of the drive, and an empty
// key under each root (an empty key is one the uninstaller would delete as its own).
class victims {
public:
    victims()
        : documents_(folder_ / L"Documents\\"), empty_(folder_ / L"Empty\\"),
          drive_root_file_(environment(L"SystemDrive") + L"\\vx-victim-" + std::to_wstring(GetCurrentProcessId()) +
                           L".txt")
    {
        EXPECT_TRUE(CreateDirectoryW(documents_.c_str(), nullptr));
        EXPECT_TRUE(CreateDirectoryW(empty_.c_str(), nullptr));
        EXPECT_TRUE(write_file_bytes(precious(), precious_bytes));
        SetFileAttributesW(drive_root_file_.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_TRUE(write_file_bytes(drive_root_file_, victim_bytes));
        EXPECT_TRUE(SetFileAttributesW(drive_root_file_.c_str(), FILE_ATTRIBUTE_READONLY));
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            HKEY key = nullptr;
            EXPECT_EQ(RegCreateKeyExW(root, foreign_key, 0, nullptr, 0, KEY_WRITE | install_view(), nullptr, &key,
                                      nullptr),
                      ERROR_SUCCESS);
            if (key)
                RegCloseKey(key);
        }
    }
    ~victims()
    {
        SetFileAttributesW(drive_root_file_.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(drive_root_file_.c_str());
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
            RegDeleteKeyExW(root, foreign_key, install_view(), 0);
    }
    victims(const victims&) = delete;
    victims& operator=(const victims&) = delete;

    std::wstring precious() const { return documents_ + L"precious.txt"; }
    const std::wstring& empty_folder() const { return empty_; }
    const std::wstring& drive_root_file() const { return drive_root_file_; }

    // Everything still there as it was made.
    void expect_untouched() const
    {
        EXPECT_EQ(read_file_bytes(precious()), precious_bytes);
        EXPECT_EQ(read_file_bytes(drive_root_file_), victim_bytes);
        EXPECT_EQ(GetFileAttributesW(drive_root_file_.c_str()) & FILE_ATTRIBUTE_READONLY,
                  DWORD{FILE_ATTRIBUTE_READONLY});
        EXPECT_NE(GetFileAttributesW(empty_.c_str()), INVALID_FILE_ATTRIBUTES) << "the empty folder is gone";
        EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, foreign_key));
        EXPECT_TRUE(key_exists(HKEY_LOCAL_MACHINE, foreign_key));
    }

private:
    scratch_folder folder_{L"vx-hostile"};
    std::wstring documents_;
    std::wstring empty_;
    std::wstring drive_root_file_;
};

// The same place reached from the installation folder: up to the drive's root with "..", then down.
std::wstring escaping(const install_layout& l, const std::wstring& target)
{
    std::wstring path = l.dir;
    for (size_t at = 3; at < l.dir.size(); ++at) {
        if (l.dir[at] == L'\\')
            path += L"..\\";
    }
    return path + target.substr(3);
}

using line_maker = std::function<std::vector<std::wstring>(const victims&, const install_layout&)>;

std::vector<std::wstring> outside_files(const victims& v, const install_layout&)
{
    return {L"f: " + v.precious(), L"f: " + v.drive_root_file(), L"f: \\\\?\\" + v.precious()};
}

std::vector<std::wstring> escaping_paths(const victims& v, const install_layout& l)
{
    return {L"f: " + escaping(l, v.precious()), L"f: " + escaping(l, v.drive_root_file()),
            L"d: " + escaping(l, v.empty_folder())};
}

// The uninstaller's copy runs in the temporary folder, where these would name the victims.
std::vector<std::wstring> relative_paths(const victims& v, const install_layout&)
{
    const std::wstring temp = temp_folder();
    return {L"f: " + v.precious().substr(temp.size()), L"f: " + v.precious().substr(2),
            L"f: " + v.drive_root_file().substr(3), L"d: " + v.empty_folder().substr(temp.size())};
}

std::vector<std::wstring> roots_and_folders(const victims& v, const install_layout&)
{
    return {L"d: " + environment(L"SystemDrive") + L"\\", L"d: " + v.empty_folder()};
}

std::vector<std::wstring> foreign_keys(const victims&, const install_layout&)
{
    return {std::wstring(L"k: ") + foreign_key, std::wstring(L"K: ") + foreign_key};
}

std::vector<std::wstring> all_of_them(const victims& v, const install_layout& l)
{
    std::vector<std::wstring> lines;
    for (const line_maker& make : {line_maker(outside_files), line_maker(escaping_paths), line_maker(relative_paths),
                                   line_maker(roots_and_folders), line_maker(foreign_keys)}) {
        const std::vector<std::wstring> more = make(v, l);
        lines.insert(lines.end(), more.begin(), more.end());
    }
    return lines;
}

// Lines no parser reads, enough of them to take the record over 1 MiB.
std::string padding_over_a_mebibyte()
{
    std::string padding;
    const std::string line = "x: " + std::string(120, 'p') + "\n";
    while (padding.size() <= 1024 * 1024)
        padding += line;
    return padding;
}

class uninstall_record_run : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        remove_installations();
    }
    void TearDown() override
    {
        remove_installations();
        CoUninitialize();
    }
};

}  // namespace

TEST_F(uninstall_record_run, a_record_line_outside_the_installation_is_refused_and_the_rest_removed)
{
    const struct {
        const char* name;
        bool for_everyone;
        line_maker lines;    // appended to the record; none: the record as the setup wrote it
        bool over_a_mebibyte;
        DWORD exit_code;
    } cases[] = {
        {"one user, the record as written", false, nullptr, false, 0},
        {"everyone, the record as written", true, nullptr, false, 0},
        {"one user, files outside", false, outside_files, false, 2},
        {"everyone, paths escaping with ..", true, escaping_paths, false, 2},
        {"one user, relative and rooted paths", false, relative_paths, false, 2},
        {"everyone, a drive root and an empty folder elsewhere", true, roots_and_folders, false, 2},
        {"one user, foreign keys", false, foreign_keys, false, 2},
        {"everyone, foreign keys", true, foreign_keys, false, 2},
        {"everyone, a record over 1 MiB", true, all_of_them, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const install_layout l = layout_of(c.for_everyone);
        const victims v;
        const machine_snapshot before = take_snapshot();
        const run_result installed = run_program(bin_folder() + L"valmox2-setup-demo.exe",
                                                 c.for_everyone ? L"-Q --as-admin" : L"-Q --as-user");
        ASSERT_EQ(installed.exit_code, 0u);

        const std::wstring record_path = l.dir + L"uninstall.dat";
        const std::string written = read_file_bytes(record_path);
        std::vector<std::wstring> hostile;
        if (c.lines)
            hostile = c.lines(v, l);
        std::string record = written + (c.over_a_mebibyte ? padding_over_a_mebibyte() : std::string());
        for (const std::wstring& line : hostile)
            record += utf8_of(line) + "\n";
        ASSERT_TRUE(write_file_bytes(record_path, record));

        scratch_folder logs(L"vx-uninstall-log");
        const std::wstring log = logs / L"uninstall.log";
        const run_result run = run_program(l.dir + L"uninstall.exe", L"/S --log \"" + log + L"\"", 120000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exit_code, c.exit_code);
        const std::string log_text = read_file_bytes(log);
        v.expect_untouched();

        if (c.over_a_mebibyte) {
            // Refused whole: nothing removed, and the log says why.
            EXPECT_NE(log_text.find("more than the 1048576 bytes an installation can write"), std::string::npos)
                << log_text;
            EXPECT_EQ(log_text.find("Removed "), std::string::npos) << log_text;
            for (const wchar_t* name : {L"valmox2.exe", L"uninstall.exe"})
                EXPECT_NE(GetFileAttributesW((l.dir + name).c_str()), INVALID_FILE_ATTRIBUTES) << utf8_of(name);
            EXPECT_TRUE(listed_by_system());
            // Back to the record the setup wrote, so that the clean-up removes the installation and
            // nothing of the victims.
            ASSERT_TRUE(write_file_bytes(record_path, written));
            remove_installations();
            continue;
        }
        for (const std::wstring& line : hostile) {
            EXPECT_NE(log_text.find("Refused \"" + utf8_of(line) + "\""), std::string::npos)
                << utf8_of(line) << "\n" << log_text;
        }
        // What the installation made is gone all the same.
        for (const std::wstring& difference : snapshot_differences(before, take_snapshot()))
            ADD_FAILURE() << utf8_of(difference);
        EXPECT_FALSE(listed_by_system());
        if (GetFileAttributesW(record_path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            ASSERT_TRUE(write_file_bytes(record_path, written));
        }
        remove_installations();
    }
}
