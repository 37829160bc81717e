// The update's rules that need no system: the relaunch event's name, the service command line,
// the old shortcuts' pattern, and the early-beta and question rules of the detection.
#include <gtest/gtest.h>

#include <string>

#include "log/utf8.h"
#include "setup/detection_rules.h"
#include "update/relaunch_name.h"
#include "update/service_command.h"
#include "update/shortcut_rename.h"
#include "update/stamp_rule.h"

namespace {

// The name is a fixed prefix, 32 lowercase hex digits and a fixed suffix. The digits are a zero
// word followed by the three arguments, each as eight digits, in the order they are passed.
TEST(relaunch_event_name, spells_the_identity_in_sixteen_bytes_most_significant_first)
{
    EXPECT_EQ(relaunch_event_name(0, 0, 0), L"Global\\Valmox2.00000000000000000000000000000000.Relaunch");
    // Traced: the zero word gives "00000000", then 0x12345678, 0x9ABCDEF0 and 0x0F1E2D3C give
    // "12345678", "9abcdef0" and "0f1e2d3c". The leading zero of the last value is kept.
    EXPECT_EQ(relaunch_event_name(0x12345678, 0x9ABCDEF0, 0x0F1E2D3C),
              L"Global\\Valmox2.00000000123456789abcdef00f1e2d3c.Relaunch");
    // Each value is padded to eight digits, so 1 becomes "00000001". The value 0x80000000 shows
    // that the top bit prints as plain hex.
    EXPECT_EQ(relaunch_event_name(0xFFFFFFFF, 1, 0x80000000),
              L"Global\\Valmox2.00000000ffffffff0000000180000000.Relaunch");
}

TEST(service_command, holds_the_service_argument_once_and_a_quoted_path)
{
    // Each case gives an input command line, the exact line expected back, and whether the
    // correction should report a change.
    const struct {
        const wchar_t* command;
        const wchar_t* corrected;
        bool changed;
    } cases[] = {
        // Once, wherever it stands: left alone.
        {L"C:\\Valmox\\valmox2.exe --service", L"C:\\Valmox\\valmox2.exe --service", false},
        {L"C:\\Valmox\\valmox2.exe --service --quiet", L"C:\\Valmox\\valmox2.exe --service --quiet", false},
        {L"\"C:\\Program Files\\Valmox 2\\valmox2.exe\" --service", L"\"C:\\Program Files\\Valmox 2\\valmox2.exe\" --service",
         false},
        // Missing: appended.
        {L"C:\\Valmox\\valmox2.exe", L"C:\\Valmox\\valmox2.exe --service", true},
        {L"C:\\Valmox\\valmox2.exe --quiet", L"C:\\Valmox\\valmox2.exe --quiet --service", true},
        // Twice or more: once, at the end.
        {L"C:\\Valmox\\valmox2.exe --service --service", L"C:\\Valmox\\valmox2.exe --service", true},
        {L"C:\\Valmox\\valmox2.exe --service --quiet --service", L"C:\\Valmox\\valmox2.exe --quiet --service", true},
        // Letter case counts: "--Service" is another argument.
        {L"C:\\Valmox\\valmox2.exe --Service", L"C:\\Valmox\\valmox2.exe --Service --service", true},
        // A path with blanks and no quotes gets them, with the rule above as well.
        {L"C:\\Program Files\\Valmox 2\\valmox2.exe --service",
         L"\"C:\\Program Files\\Valmox 2\\valmox2.exe\" --service", true},
        {L"C:\\Program Files\\Valmox 2\\valmox2.exe", L"\"C:\\Program Files\\Valmox 2\\valmox2.exe\" --service", true},
        {L"C:\\Program Files\\Valmox 2\\VALMOX2.EXE --service --service",
         L"\"C:\\Program Files\\Valmox 2\\VALMOX2.EXE\" --service", true},
        // A folder whose name holds ".exe" followed by more is not the end of the path.
        {L"C:\\My.exes\\Valmox 2\\valmox2.exe --service", L"\"C:\\My.exes\\Valmox 2\\valmox2.exe\" --service", true},
        // No ".exe" to tell where the path ends: nothing is guessed.
        {L"C:\\Program Files\\Valmox 2\\valmox2 --service", L"C:\\Program Files\\Valmox 2\\valmox2 --service", false},
        {L"", L" --service", true},
    };
    for (const auto& c : cases) {
        // Failures are labelled with the input command in UTF-8, because gtest messages are narrow
        // text.
        SCOPED_TRACE(to_utf8(c.command));
        const service_command_fix fix = correct_service_command(c.command);
        EXPECT_EQ(fix.command, c.corrected);
        EXPECT_EQ(fix.changed, c.changed);
        // Correcting again changes nothing.
        const service_command_fix again = correct_service_command(fix.command);
        EXPECT_EQ(again.command, fix.command);
        EXPECT_FALSE(again.changed);
    }
}

TEST(old_shortcuts, need_a_folder_between_the_programs_folder_and_the_link)
{
    // The pattern is the programs folder, lowercased, followed by a wildcard folder and the link
    // name. A link straight in the programs folder therefore lacks the folder the pattern needs.
    const std::wstring pattern = old_shortcut_pattern(L"C:\\Users\\Ann\\Start Menu\\Programs");
    EXPECT_EQ(pattern, L"c:\\users\\ann\\start menu\\programs\\*\\valmox.lnk");
    const struct {
        const wchar_t* path;
        bool old;
    } cases[] = {
        {L"C:\\Users\\Ann\\Start Menu\\Programs\\Valmox\\Valmox.lnk", true},
        {L"c:\\USERS\\ann\\Start Menu\\Programs\\Valmox 2\\VALMOX.LNK", true},
        {L"C:\\Users\\Ann\\Start Menu\\Programs\\Tools\\Backup\\Valmox.lnk", true},
        {L"C:\\Users\\Ann\\Start Menu\\Programs\\Valmox.lnk", false},
        {L"C:\\Users\\Ann\\Start Menu\\Programs\\Valmox\\Other.lnk", false},
        {L"C:\\Users\\Ann\\Start Menu\\Programs\\Valmox\\Valmox 2.lnk", false},
        {L"C:\\Users\\Ann\\Start Menu\\Programs\\Valmox\\Valmox.lnk.bak", false},
        {L"C:\\Users\\Bob\\Start Menu\\Programs\\Valmox\\Valmox.lnk", false},
    };
    // The second case shows that matching ignores letter case even though the pattern is
    // lowercase. The Tools\Backup case shows that the star spans more than one folder level.
    for (const auto& c : cases)
        EXPECT_EQ(is_old_shortcut(c.path, pattern), c.old) << to_utf8(c.path);
    // Only the file name changes; the link stays in the same folder.
    EXPECT_EQ(renamed_shortcut(L"C:\\P\\Valmox\\Valmox.lnk"), L"C:\\P\\Valmox\\Valmox 2.lnk");
}

// A star may cross backslashes, so "a\\b\\c" matches "a*c". An empty pattern matches only empty
// text.
TEST(wildcard_match, star_spans_any_run_and_question_mark_one_unit)
{
    const struct {
        const wchar_t* text;
        const wchar_t* pattern;
        bool match;
    } cases[] = {
        {L"", L"", true},          {L"", L"*", true},         {L"a", L"", false},
        {L"abc", L"a*c", true},    {L"ac", L"a*c", true},     {L"abcbc", L"a*bc", true},
        {L"abcbd", L"a*bc", false}, {L"abc", L"a?c", true},   {L"ac", L"a?c", false},
        {L"a\\b\\c", L"a*c", true}, {L"abc", L"*b*", true},   {L"abc", L"**c", true},
    };
    // "abcbc" against "a*bc" passes only if the star can give back characters: it must end up
    // spanning "bc" so that the final "bc" lines up.
    for (const auto& c : cases)
        EXPECT_EQ(wildcard_match(c.text, c.pattern), c.match) << to_utf8(c.text) << " ~ " << to_utf8(c.pattern);
}

// As the cases show, only a name that begins with the exact, case-sensitive text "Valmox 2 (Beta
// release" is stamped. A leading blank or a lowercase "beta" is enough to refuse it.
TEST(update_stamps, are_fresh_for_every_file_of_a_beta_only)
{
    const struct {
        const wchar_t* display_name;
        bool stamps;
    } cases[] = {
        {L"Valmox 2 (Beta release 60)", true},
        {L"Valmox 2 (Beta release 59)", true},
        {L"Valmox 2 (Beta release", true},  // the beginning is what counts
        {L"Valmox 2 / Release 81.23", false},
        {L"Valmox 2 (beta release 60)", false},
        {L" Valmox 2 (Beta release 60)", false},
        {L"", false},  // -e: no registration was read
    };
    for (const auto& c : cases)
        EXPECT_EQ(stamps_every_file(c.display_name), c.stamps) << to_utf8(c.display_name);
}

// A name counts as early when the words match with blanks as runs of white space and the number
// read is below 60. Traced: 59 and 0 pass, and 60 is the first number that fails.
TEST(early_beta, is_a_beta_below_60_by_the_scanning_rules)
{
    const struct {
        const wchar_t* display_name;
        bool early;
    } cases[] = {
        {L"Valmox 2 (Beta release 59)", true},
        {L"Valmox 2 (Beta release 0)", true},
        {L"Valmox 2  (Beta\trelease   7)", true},  // a blank matches any run of white space
        {L"Valmox 2 (Beta release 59", true},       // what follows the number is not checked
        {L"Valmox 2 (Beta release 60)", false},
        {L"Valmox 2 (Beta release 4294967295)", false},
        {L"Valmox 2 / Release 59", false},
        {L"Valmox 2 (beta release 59)", false},
        {L"Valmox 2 (Beta release x59)", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_early_beta(c.display_name), c.early) << to_utf8(c.display_name);
}

TEST(update_question, names_the_installed_release_wherever_asked)
{
    const std::wstring question =
        L"%s has been detected on your computer.\nWould you like to proceed with an update?";
    EXPECT_EQ(fill_in_name(question, L"Valmox 2 / Release 81.23"),
              L"Valmox 2 / Release 81.23 has been detected on your computer.\nWould you like to proceed with an update?");
    // Every "%s" is replaced, including adjacent ones: three markers with "X" give "X and XX".
    EXPECT_EQ(fill_in_name(L"%s and %s%s", L"X"), L"X and XX");
    // The inserted name is not searched again.
    EXPECT_EQ(fill_in_name(L"[%s]", L"%s%s"), L"[%s%s]");
    EXPECT_EQ(fill_in_name(L"no name", L"X"), L"no name");
    // A lone "%" with no "s" after it is not a marker and is copied as it stands.
    EXPECT_EQ(fill_in_name(L"%", L"X"), L"%");
}

}  // namespace
