#pragma once
// The correction of the application's service command line after an update. No Windows header:
// the rules are tested natively too.
#include <string>

struct service_command_fix {
    std::wstring command;
    bool changed = false;
};

// The service must be started with " --service" exactly once. A command line holding it once
// keeps it where it stands; otherwise every occurrence is taken out and one is appended at the
// end. An executable path that holds a blank and is not quoted gets its quotes, because the
// system would otherwise try "C:\Program.exe" and the like first, under the service's account.
service_command_fix correct_service_command(const std::wstring& command);

// The executable path at the start of an unquoted command line: everything up to the first
// ".exe" (any letter case) that ends the text or is followed by a blank. Empty when the command
// is quoted or holds no such ending.
std::wstring unquoted_executable(const std::wstring& command);
