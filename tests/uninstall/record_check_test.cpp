/*
 * Tests the checks that decide which lines of an undo record an uninstaller may act on. File and
 * folder lines, registry key lines and the installation folder are each judged against the
 * record_scope that scope() builds. check_record splits a whole record into accepted lines and
 * refused lines, and each refused line carries its tag and reason. first_link_on_the_way walks the
 * folders from the installation folder down, asking a folder_probe about each one. Every test runs
 * a table of cases and names the failing input through SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <algorithm>
#include <string>
#include <vector>

#include "setup/product.h"
#include "uninstall/record_check.h"

namespace {

// An installation for everyone in a folder of the drive's root, as an administrator may choose it.
record_scope scope()
{
    // The installation folder ends in a backslash, the form that check_install_folder gives back.
    // The two Programs folders stand for a user's Start Menu and everyone's, so a group directly
    // in either one is accepted.
    record_scope s;
    s.install_dir = L"C:\\Valmox 2\\";
    s.programs_folders = {L"C:\\Users\\ann\\Start Menu\\Programs",
                          L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"};
    // Each key named here is accepted, and so is each of its ancestors up to "Software"; no key
    // below them is accepted.
    s.own_keys = {product::uninstall_key, product::settings_key, L"Software\\Classes\\.vlx"};
    s.shortcut_name = product::shortcut_name;
    return s;
}

// One row of the path table. tag chooses check_file_line for 'f' and check_folder_line for 'd'.
// resolved is empty in every refused row, so a refusal must also leave the output string empty.
struct path_case {
    char tag;  // 'd' or 'f'
    const wchar_t* line;
    record_refusal expected;
    const wchar_t* resolved;  // what is acted on, when accepted
};

}  // namespace

TEST(record_check, each_path_is_resolved_and_kept_to_what_an_installation_makes)
{
    const path_case cases[] = {
        // What an installation writes.
        {'f', L"C:\\Valmox 2\\valmox2.exe", record_refusal::none, L"C:\\Valmox 2\\valmox2.exe"},
        {'f', L"c:\\VALMOX 2\\Sub\\a.txt", record_refusal::none, L"c:\\VALMOX 2\\Sub\\a.txt"},
        {'d', L"C:\\Valmox 2\\", record_refusal::none, L"C:\\Valmox 2\\"},
        {'d', L"C:\\Valmox 2\\data\\", record_refusal::none, L"C:\\Valmox 2\\data\\"},
        {'d', L"C:\\Users\\ann\\Start Menu\\Programs\\Valmox 2\\", record_refusal::none,
         L"C:\\Users\\ann\\Start Menu\\Programs\\Valmox 2\\"},
        {'f', L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Valmox 2\\Valmox 2.lnk",
         record_refusal::none, L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Valmox 2\\Valmox 2.lnk"},
        // "." and ".." are resolved before the path is judged, and the resolved path is acted on.
        {'f', L"C:\\Valmox 2\\sub\\..\\.\\valmox2.exe", record_refusal::none, L"C:\\Valmox 2\\valmox2.exe"},
        {'f', L"C:/Valmox 2/valmox2.exe", record_refusal::none, L"C:\\Valmox 2\\valmox2.exe"},
        {'f', L"C:\\Valmox 2\\..\\..\\Users\\ann\\Documents\\x.txt", record_refusal::outside, L""},
        {'f', L"C:\\Valmox 2\\..\\victim.txt", record_refusal::outside, L""},
        {'d', L"C:\\Valmox 2\\..\\Other\\", record_refusal::outside, L""},
        // A name that only begins like the installation folder is another folder.
        {'f', L"C:\\Valmox 2 data\\x.txt", record_refusal::outside, L""},
        {'f', L"C:\\Valmox\\x.txt", record_refusal::outside, L""},
        {'f', L"D:\\Valmox 2\\x.txt", record_refusal::outside, L""},
        // Files elsewhere.
        {'f', L"C:\\Users\\ann\\Documents\\precious.txt", record_refusal::outside, L""},
        {'f', L"C:\\victim.txt", record_refusal::outside, L""},
        {'f', L"\\\\server\\share\\Valmox 2\\x.txt", record_refusal::outside, L""},
        // The installation folder as a file is no file of it.
        {'f', L"C:\\Valmox 2", record_refusal::outside, L""},
        // The folders above the installation folder (only removed when empty); never a root.
        {'d', L"C:\\", record_refusal::root, L""},
        {'d', L"C:\\Valmox 2\\..\\..", record_refusal::root, L""},
        {'d', L"\\\\server\\share\\", record_refusal::root, L""},
        {'d', L"C:\\Other\\", record_refusal::outside, L""},
        // The Start Menu: only a group directly in "Programs" and the product's shortcut in one.
        {'d', L"C:\\Users\\ann\\Start Menu\\Programs\\", record_refusal::outside, L""},
        {'d', L"C:\\Users\\ann\\Start Menu\\Programs\\Valmox 2\\deeper\\", record_refusal::outside, L""},
        {'f', L"C:\\Users\\ann\\Start Menu\\Programs\\Valmox 2\\other.lnk", record_refusal::outside, L""},
        {'f', L"C:\\Users\\ann\\Start Menu\\Programs\\Valmox 2.lnk", record_refusal::outside, L""},
        {'f', L"C:\\Users\\ann\\Start Menu\\Programs\\Valmox 2\\..\\..\\Valmox 2.lnk", record_refusal::outside,
         L""},
        {'f', L"C:\\Users\\bob\\Start Menu\\Programs\\Valmox 2\\Valmox 2.lnk", record_refusal::outside, L""},
        // Forms that are never resolved.
        {'f', L"valmox2.exe", record_refusal::not_absolute, L""},
        {'f', L"..\\Documents\\x.txt", record_refusal::not_absolute, L""},
        {'f', L"\\Valmox 2\\valmox2.exe", record_refusal::not_absolute, L""},
        {'f', L"C:Valmox 2\\valmox2.exe", record_refusal::not_absolute, L""},
        {'d', L"C:", record_refusal::not_absolute, L""},
        {'f', L"\\\\?\\C:\\Valmox 2\\valmox2.exe", record_refusal::long_form, L""},
        {'f', L"//?/C:/Valmox 2/valmox2.exe", record_refusal::long_form, L""},
        {'f', L"\\\\.\\C:\\Valmox 2\\valmox2.exe", record_refusal::long_form, L""},
        {'f', L"\\\\server", record_refusal::invalid, L""},
        {'f', L"C:\\Valmox 2\\valmox2.exe:stream", record_refusal::invalid, L""},
        {'f', L"", record_refusal::empty, L""},
        {'d', L"", record_refusal::empty, L""},
    };
    // The same scope serves every row, so whether a row is accepted depends only on its line and
    // its tag.
    const record_scope s = scope();
    for (const path_case& c : cases) {
        // The wide line is narrowed one character at a time for the trace message only; that is
        // readable here because every case is plain ASCII.
        SCOPED_TRACE(testing::Message() << c.tag << ": " << std::string(c.line, c.line + wcslen(c.line)));
        std::wstring resolved;
        const record_refusal refusal =
            c.tag == 'f' ? check_file_line(c.line, s, resolved) : check_folder_line(c.line, s, resolved);
        // Both enums are cast to int so that gtest can print a mismatch, and refusal_reason adds
        // the text for what was actually returned.
        EXPECT_EQ(static_cast<int>(refusal), static_cast<int>(c.expected)) << refusal_reason(refusal);
        // The resolved path must match exactly, including letter case and the trailing backslash.
        // For example, "C:/Valmox 2/valmox2.exe" must come back as "C:\\Valmox 2\\valmox2.exe"
        // with backslashes, while "c:\\VALMOX 2\\Sub\\a.txt" keeps its own case.
        EXPECT_TRUE(resolved == c.resolved);
    }
}

TEST(record_check, only_the_products_keys_and_the_keys_above_them_are_accepted)
{
    // Matching ignores letter case, as the lower-case uninstall key row shows. Only whole key
    // names count: "Software\\Norv" and ".vlxx" are foreign. A leading, doubled or trailing
    // backslash also makes a key foreign, as does any key deeper than an own key.
    const struct {
        const wchar_t* key;
        record_refusal expected;
    } cases[] = {
        {product::uninstall_key, record_refusal::none},
        {L"software\\microsoft\\windows\\currentversion\\uninstall\\VALMOX2", record_refusal::none},
        {L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", record_refusal::none},
        {L"Software\\Norvane\\Valmox2", record_refusal::none},
        {L"Software\\Norvane", record_refusal::none},
        {L"Software\\Classes\\.vlx", record_refusal::none},
        {L"Software\\Classes", record_refusal::none},
        {L"Software", record_refusal::none},
        {L"Software\\VxTestForeign", record_refusal::foreign_key},
        {L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", record_refusal::foreign_key},
        {L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other", record_refusal::foreign_key},
        {L"Software\\Norvane\\Valmox2\\Deeper", record_refusal::foreign_key},
        {L"Software\\Norv", record_refusal::foreign_key},
        {L"Software\\Classes\\.vlxx", record_refusal::foreign_key},
        {L"\\Software\\Norvane", record_refusal::foreign_key},
        {L"Software\\\\Norvane", record_refusal::foreign_key},
        {L"Software\\Norvane\\", record_refusal::foreign_key},
        {L"", record_refusal::empty},
    };
    const record_scope s = scope();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key, c.key + wcslen(c.key)));
        // A key line is only judged and never resolved, so check_key_line returns just the
        // refusal.
        EXPECT_EQ(static_cast<int>(check_key_line(c.key, s)), static_cast<int>(c.expected));
    }
}

TEST(record_check, the_installation_folder_must_be_a_whole_path_below_a_root)
{
    // A folder without its trailing backslash gains one, "x\\.." is resolved away, and a share
    // path is accepted. A path that resolves to a root, such as "C:\\Valmox 2\\..", is refused as
    // root.
    const struct {
        const wchar_t* folder;
        record_refusal expected;
        const wchar_t* resolved;
    } cases[] = {
        {L"C:\\Valmox 2\\", record_refusal::none, L"C:\\Valmox 2\\"},
        {L"C:\\Valmox 2", record_refusal::none, L"C:\\Valmox 2\\"},
        {L"C:\\Program Files\\x\\..\\Valmox 2", record_refusal::none, L"C:\\Program Files\\Valmox 2\\"},
        {L"\\\\server\\share\\Valmox 2\\", record_refusal::none, L"\\\\server\\share\\Valmox 2\\"},
        {L"Valmox 2", record_refusal::not_absolute, L""},
        {L".", record_refusal::not_absolute, L""},
        {L"C:\\", record_refusal::root, L""},
        {L"C:\\Valmox 2\\..", record_refusal::root, L""},
        {L"\\\\?\\C:\\Valmox 2\\", record_refusal::long_form, L""},
        {L"", record_refusal::empty, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder, c.folder + wcslen(c.folder)));
        std::wstring resolved;
        // No scope is passed here: the folder is judged on its own form and position, not against
        // any installation.
        EXPECT_EQ(static_cast<int>(check_install_folder(c.folder, resolved)), static_cast<int>(c.expected));
        EXPECT_TRUE(resolved == c.resolved);
    }
}

TEST(record_check, a_record_keeps_its_order_and_names_each_refused_line)
{
    undo_lists record;
    record.d = {L"C:\\Valmox 2\\", L"D:\\Empty\\"};
    record.f = {L"C:\\Valmox 2\\valmox2.exe", L"C:\\victim.txt", L"C:\\Valmox 2\\uninstall.dat"};
    record.k = {L"Software\\VxTestForeign"};
    record.K = {L"Software\\Norvane", L"Software\\Norvane\\Valmox2"};
    // check_record judges every list against the scope. Accepted lines keep their order within
    // each list. Refused lines are collected in list order (d, then f, then k), each with the
    // list's letter as its tag, its text and its reason.
    const checked_record checked = check_record(record, scope());
    EXPECT_EQ(checked.accepted.d, std::vector<std::wstring>({L"C:\\Valmox 2\\"}));
    EXPECT_EQ(checked.accepted.f,
              std::vector<std::wstring>({L"C:\\Valmox 2\\valmox2.exe", L"C:\\Valmox 2\\uninstall.dat"}));
    EXPECT_TRUE(checked.accepted.k.empty());
    EXPECT_EQ(checked.accepted.K, record.K);
    // There are three refusals: "D:\\Empty\\" and "C:\\victim.txt" fall outside the scope, and
    // "Software\\VxTestForeign" is a foreign key. Both K keys are accepted, so that list is
    // unchanged.
    ASSERT_EQ(checked.refused.size(), 3u);
    EXPECT_EQ(checked.refused[0].tag, 'd');
    EXPECT_TRUE(checked.refused[0].text == L"D:\\Empty\\");
    EXPECT_EQ(checked.refused[1].tag, 'f');
    EXPECT_TRUE(checked.refused[1].text == L"C:\\victim.txt");
    EXPECT_EQ(checked.refused[2].tag, 'k');
    EXPECT_EQ(static_cast<int>(checked.refused[2].reason), static_cast<int>(record_refusal::foreign_key));
}

namespace {

// A file system in which the listed folders are junctions or symbolic links; it remembers what it
// was asked, in order.
class listed_links : public folder_probe {
public:
    explicit listed_links(std::vector<std::wstring> links) : links_(std::move(links)) {}
    bool is_link(const std::wstring& folder) override
    {
        // The folder is recorded before the answer, so the link that ends a walk is the last entry
        // in asked.
        asked.push_back(folder);
        return std::find(links_.begin(), links_.end(), folder) != links_.end();
    }
    std::vector<std::wstring> asked;

private:
    std::vector<std::wstring> links_;
};

// Each wide character is cut down to a char. That is enough for the ASCII paths compared here and
// lets gtest print them.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

}  // namespace

TEST(record_check, a_junction_or_symbolic_link_on_the_way_through_the_installation_folder_is_found)
{
    const std::wstring dir = L"C:\\Valmox 2";
    const std::wstring data = dir + L"\\data";
    const std::wstring net = L"\\\\server\\share\\Valmox 2";
    const struct {
        const char* name;
        const wchar_t* install_dir;
        std::wstring path;
        bool folder;
        std::vector<std::wstring> links;
        std::wstring expected;
        std::vector<std::wstring> asked;  // from the installation folder down, up to the first link
    } cases[] = {
        {"a file two folders deep, no link", L"C:\\Valmox 2\\", data + L"\\sub\\a.txt", false, {}, L"",
         {dir, data, data + L"\\sub"}},
        {"a link half way", L"C:\\Valmox 2\\", data + L"\\sub\\a.txt", false, {data, data + L"\\sub"}, data,
         {dir, data}},
        {"the deepest folder of a file", L"C:\\Valmox 2\\", data + L"\\sub\\a.txt", false, {data + L"\\sub"},
         data + L"\\sub", {dir, data, data + L"\\sub"}},
        {"a file that is itself a link goes as the link", L"C:\\Valmox 2\\", dir + L"\\link.txt", false,
         {dir + L"\\link.txt"}, L"", {dir}},
        {"a folder that is itself a link", L"C:\\Valmox 2\\", data + L"\\", true, {data}, data, {dir, data}},
        {"the installation folder itself", L"C:\\Valmox 2\\", dir + L"\\", true, {dir}, dir, {dir}},
        {"a file in an installation folder that is a link", L"C:\\Valmox 2\\", dir + L"\\valmox2.exe", false, {dir},
         dir, {dir}},
        {"\"..\" is resolved before the way is walked", L"C:\\Valmox 2\\", data + L"\\..\\link\\.\\a.txt", false,
         {dir + L"\\link"}, dir + L"\\link", {dir, dir + L"\\link"}},
        {"the folders above the installation folder are not on its way", L"C:\\Apps\\Valmox 2\\", L"C:\\Apps\\",
         true, {L"C:\\Apps"}, L"", {}},
        {"nor is the Start Menu group", L"C:\\Valmox 2\\",
         L"C:\\Users\\ann\\Start Menu\\Programs\\Valmox 2\\Valmox 2.lnk", false,
         {L"C:\\Users\\ann\\Start Menu\\Programs\\Valmox 2"}, L"", {}},
        {"a network installation", L"\\\\server\\share\\Valmox 2\\", net + L"\\l\\x.dll", false, {net + L"\\l"},
         net + L"\\l", {net, net + L"\\l"}},
    };
    // Each case gets a fresh probe, so asked holds only that case's walk. An empty expected value
    // means no link was found.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        listed_links probe(c.links);
        // The installation folder, without its trailing backslash, is asked first; then each
        // deeper folder on the path is asked in turn. For example, with "data" listed as a link,
        // the path "...\\data\\sub\\a.txt" asks about "C:\\Valmox 2", then "...\\data", and
        // returns "...\\data". A file's own name is never asked, and paths outside the
        // installation folder ask nothing at all.
        const std::wstring found = first_link_on_the_way(c.install_dir, c.path, c.folder, probe);
        EXPECT_EQ(narrow(found), narrow(c.expected));
        std::string asked, expected_asked;
        // Each list of folders is joined with "|" so that one EXPECT_EQ shows the whole order of
        // questions when it differs.
        for (const std::wstring& folder : probe.asked)
            asked += narrow(folder) + "|";
        for (const std::wstring& folder : c.asked)
            expected_asked += narrow(folder) + "|";
        EXPECT_EQ(asked, expected_asked);
    }
}
