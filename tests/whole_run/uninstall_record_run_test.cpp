// Removals by the real uninstall.exe of real installations whose undo record was edited after the
// installation, as a user who may write the installation folder could edit it: every line that
// names something the installation cannot have made (files and folders elsewhere, paths that
// escape with "..", relative paths, a drive root, foreign keys) must be left alone and named in the
// log, the rest removed, and the removal must end with 2; a record over 1 MiB removes nothing. A
// line whose way passes through a folder link the user made in the installation folder is refused
// too, and an installation folder that is itself a link removes nothing.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstring>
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

    const std::wstring& documents() const { return documents_; }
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

namespace {

bool wait_until(const std::function<bool()>& condition, DWORD limit_ms = 30000)
{
    for (DWORD waited = 0; waited < limit_ms; waited += 100) {
        if (condition())
            return true;
        Sleep(100);
    }
    return condition();
}

bool is_link(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The host's name of a path under Wine; empty on Windows.
std::wstring host_path(const std::wstring& path)
{
    using unix_name_of = char*(CDECL*)(const wchar_t*);
    const auto unix_name = reinterpret_cast<unix_name_of>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    char* name = unix_name ? unix_name(path.c_str()) : nullptr;
    if (!name)
        return L"";
    const std::wstring wide(name, name + strlen(name));
    HeapFree(GetProcessHeap(), 0, name);
    return wide;
}

// A folder that is a symbolic link to another folder, as a user who may write the installation
// folder can make one. Wine 8's CreateSymbolicLinkW answers success and makes nothing, and it makes
// no junction (FSCTL_SET_REPARSE_POINT is not supported); a link of the host system is a folder it
// reports as a reparse point and follows, as Windows follows a link. Under Wine a host program
// makes it and takes it away.
class folder_link {
public:
    folder_link(std::wstring link, const std::wstring& target) : link_(std::move(link))
    {
        const std::wstring host_link = host_path(link_), host_target = host_path(target);
        if (host_link.empty())
            (void)CreateSymbolicLinkW(link_.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
        else  // -T: never a link made inside a folder (or a link to one) already there
            (void)run_command(L"Z:\\bin\\ln -sT \"" + host_target + L"\" \"" + host_link + L"\"");
        made_ = wait_until([&] { return is_link(link_); }, 10000);
    }
    ~folder_link() { remove(); }
    folder_link(const folder_link&) = delete;
    folder_link& operator=(const folder_link&) = delete;

    bool made() const { return made_; }
    const std::wstring& path() const { return link_; }

    // The link alone goes, never what it points to; under Wine also a link whose target is gone,
    // which it no longer lists.
    void remove()
    {
        const std::wstring host_link = host_path(link_);
        if (host_link.empty()) {
            if (is_link(link_))
                RemoveDirectoryW(link_.c_str());
        } else {
            (void)run_command(L"Z:\\bin\\rm -f \"" + host_link + L"\"");
        }
        EXPECT_TRUE(wait_until([&] { return GetFileAttributesW(link_.c_str()) == INVALID_FILE_ATTRIBUTES; }, 10000))
            << "the link " << utf8_of(link_) << " stayed";
    }

private:
    std::wstring link_;
    bool made_ = false;
};


}  // namespace

TEST_F(uninstall_record_run, a_line_whose_way_passes_through_a_folder_link_is_refused_and_the_rest_removed)
{
    const struct {
        const char* name;
        bool for_everyone;
        std::wstring made_by_user;  // the folder in the installation folder that holds the links; "" for none
    } cases[] = {
        {"one user, links in the installation folder", false, L""},
        {"everyone, links in a folder the user made in it", true, L"mine\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const install_layout l = layout_of(c.for_everyone);
        const victims v;
        const machine_snapshot before = take_snapshot();
        const run_result installed = run_program(bin_folder() + L"valmox2-setup-demo.exe",
                                                 c.for_everyone ? L"-Q --as-admin" : L"-Q --as-user");
        ASSERT_EQ(installed.exit_code, 0u);
        const std::wstring links_in = l.dir + c.made_by_user;
        // Made before the links, so that it goes after them also when the case fails.
        struct removed_at_end {
            const std::wstring& folder;
            ~removed_at_end() { RemoveDirectoryW(folder.c_str()); }
        } user_folder_goes{links_in};
        if (!c.made_by_user.empty()) {
            ASSERT_TRUE(CreateDirectoryW(links_in.c_str(), nullptr));
        }
        folder_link to_documents(links_in + L"vx-documents", v.documents());
        folder_link to_empty(links_in + L"vx-empty", v.empty_folder());
        ASSERT_TRUE(to_documents.made() && to_empty.made());
        // Through the link the system reaches the victim: the removal would delete it.
        ASSERT_EQ(read_file_bytes(to_documents.path() + L"\\precious.txt"), precious_bytes);

        const std::wstring record_path = l.dir + L"uninstall.dat";
        const std::string written = read_file_bytes(record_path);
        const std::wstring hostile[] = {L"f: " + to_documents.path() + L"\\precious.txt", L"d: " + to_empty.path() + L"\\"};
        std::string record = written;
        for (const std::wstring& line : hostile)
            record += utf8_of(line) + "\n";
        ASSERT_TRUE(write_file_bytes(record_path, record));

        scratch_folder logs(L"vx-uninstall-log");
        const std::wstring log = logs / L"uninstall.log";
        const run_result run = run_program(l.dir + L"uninstall.exe", L"/S --log \"" + log + L"\"", 120000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exit_code, 2u);
        const std::string log_text = read_file_bytes(log);
        v.expect_untouched();
        const std::wstring links[] = {to_documents.path(), to_empty.path()};
        for (size_t i = 0; i < 2; ++i) {
            const std::string expected = "Refused \"" + utf8_of(hostile[i]) +
                                         "\": its way passes through a junction or symbolic link (" +
                                         utf8_of(links[i]) + ")";
            EXPECT_NE(log_text.find(expected), std::string::npos) << expected << "\n" << log_text;
        }
        // What the installation made is gone all the same: its folder holds what the user made.
        const std::vector<std::wstring> left = names_in(l.dir);
        const std::vector<std::wstring> made =
            c.made_by_user.empty() ? std::vector<std::wstring>{L"vx-documents", L"vx-empty"}
                                   : std::vector<std::wstring>{c.made_by_user.substr(0, c.made_by_user.size() - 1)};
        EXPECT_EQ(left.size(), made.size());
        for (const std::wstring& name : made)
            EXPECT_NE(std::find(left.begin(), left.end(), name), left.end()) << utf8_of(name);
        EXPECT_FALSE(listed_by_system());

        // The user's links gone, the folders the installation made go as the uninstaller takes them.
        to_documents.remove();
        to_empty.remove();
        RemoveDirectoryW(links_in.c_str());  // the user's folder, or the installation folder
        std::vector<std::wstring> folders;
        for (size_t at = 0, end; at < written.size(); at = end + 1) {
            end = std::min(written.find('\n', at), written.size());
            const std::string line = written.substr(at, end - at);
            if (line.compare(0, 3, "d: ") == 0)
                folders.push_back(std::wstring(line.begin() + 3, line.end() - (line.back() == '\r' ? 1 : 0)));
        }
        for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
            RemoveDirectoryW(folder->c_str());
        for (const std::wstring& difference : snapshot_differences(before, take_snapshot()))
            ADD_FAILURE() << utf8_of(difference);
        remove_installations();
    }
}

// A link in place of the installation folder leads the removal to another folder: whoever made it
// chose the record found there, so nothing at all is removed, keys and Start Menu entries included.
TEST_F(uninstall_record_run, an_installation_folder_that_is_a_folder_link_removes_nothing)
{
    const install_layout l = layout_of(false);
    const machine_snapshot before = take_snapshot();
    ASSERT_EQ(run_program(bin_folder() + L"valmox2-setup-demo.exe", L"-Q --as-user").exit_code, 0u);
    const std::wstring dir = l.dir.substr(0, l.dir.size() - 1);
    const std::wstring moved = dir + L" moved";
    ASSERT_TRUE(MoveFileW(dir.c_str(), moved.c_str()));
    struct moved_back {
        const std::wstring& from;
        const std::wstring& to;
        ~moved_back()
        {
            if (GetFileAttributesW(to.c_str()) == INVALID_FILE_ATTRIBUTES)
                MoveFileW(from.c_str(), to.c_str());
        }
    } back{moved, dir};
    {
        folder_link link(dir, moved);
        ASSERT_TRUE(link.made());
        scratch_folder logs(L"vx-uninstall-log");
        const std::wstring log = logs / L"uninstall.log";
        const run_result run = run_program(l.dir + L"uninstall.exe", L"/S --log \"" + log + L"\"", 120000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exit_code, 2u);
        const std::string log_text = read_file_bytes(log);
        EXPECT_NE(log_text.find("Refused the installation folder " + utf8_of(dir) +
                                ": it is a junction or symbolic link; nothing is removed"),
                  std::string::npos)
            << log_text;
        for (const wchar_t* name : {L"valmox2.exe", L"uninstall.exe", L"uninstall.dat"})
            EXPECT_NE(GetFileAttributesW((moved + L"\\" + name).c_str()), INVALID_FILE_ATTRIBUTES) << utf8_of(name);
        EXPECT_TRUE(listed_by_system());
        EXPECT_NE(GetFileAttributesW(l.group.c_str()), INVALID_FILE_ATTRIBUTES) << "the Start Menu group";
    }
    // The folder back in its place, the same record removes everything.
    ASSERT_TRUE(MoveFileW(moved.c_str(), dir.c_str()));
    EXPECT_EQ(run_program(l.dir + L"uninstall.exe", L"/S", 120000).exit_code, 0u);
    for (const std::wstring& difference : snapshot_differences(before, take_snapshot()))
        ADD_FAILURE() << utf8_of(difference);
}
