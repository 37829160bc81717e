/*
 * Ensures a service command line carries " --service" exactly once and quotes an unquoted
 * executable path that holds a blank. The path ends at the first ".exe" followed by the end of the
 * text or a blank.
 */
#include "update/service_command.h"

#include "platform/path.h"

namespace {

const std::wstring service_argument = L" --service";

// Takes every occurrence out; answers how many there were.
size_t remove_all(std::wstring& text, const std::wstring& part)
{
    size_t count = 0;
    // After an erase the next match can begin at the same index, so the search resumes there: "
    // --service --service" loses both and counts 2.
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at)) {
        text.erase(at, part.size());
        ++count;
    }
    return count;
}

bool ends_exe_at(const std::wstring& command, size_t at)
{
    static const wchar_t exe[] = L".exe";
    for (size_t i = 0; i < 4; ++i) {
        if (simple_lower(command[at + i]) != exe[i])
            return false;
    }
    const size_t after = at + 4;
    // The caller keeps at + 4 within the text; ".exe" followed by any other unit, as in
    // "a.exe.bak", is not an ending.
    return after == command.size() || command[after] == L' ' || command[after] == L'\t';
}

// Quotes the executable path when it holds a blank and has no quotes; true when it did.
bool quote_executable(std::wstring& command)
{
    const std::wstring path = unquoted_executable(command);
    if (path.find_first_of(L" \t") == std::wstring::npos)
        return false;
    // The rest after the path is kept verbatim: "C:\Program Files\App\app.exe -x" becomes the
    // quoted path followed by " -x".
    command = L"\"" + path + L"\"" + command.substr(path.size());
    return true;
}

}  // namespace

std::wstring unquoted_executable(const std::wstring& command)
{
    if (command.empty() || command[0] == L'"')
        return L"";
    for (size_t at = 0; at + 4 <= command.size(); ++at) {
        if (ends_exe_at(command, at))
            return command.substr(0, at + 4);
    }
    return L"";
}

service_command_fix correct_service_command(const std::wstring& command)
{
    service_command_fix fix;
    std::wstring without = command;
    if (remove_all(without, service_argument) == 1) {
        fix.command = command;
        fix.changed = quote_executable(fix.command);
        return fix;
    }
    (void)quote_executable(without);
    // With none or several occurrences the result always differs from the input, so changed is set
    // without comparing.
    fix.command = without + service_argument;
    fix.changed = true;
    return fix;
}
