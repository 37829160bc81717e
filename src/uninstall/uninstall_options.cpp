/*
 * Turns the arguments into uninstall_options: flags set booleans, --log and --remove-from take the
 * next argument as their value, and the first unknown option, or the first one missing its value,
 * is kept in problem.
 */
#include "uninstall/uninstall_options.h"

namespace {

bool is_any_of(const std::wstring& argument, std::initializer_list<const wchar_t*> names)
{
    for (const wchar_t* name : names) {
        if (argument == name)
            return true;
    }
    return false;
}

}  // namespace

bool parse_uninstall_options(const std::vector<std::wstring>& arguments, uninstall_options& options,
                             std::wstring& problem)
{
    // The whole line is read even past a fault, so that the log and /S are known when the fault
    // is reported.
    problem.clear();
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        std::wstring* value = nullptr;
        // value points at the field the following argument fills; it stays null for flags and
        // unknown arguments.
        if (is_any_of(argument, {L"/S", L"--quiet"}))
            options.quiet = true;
        else if (argument == L"--console")
            options.console = true;
        else if (argument == L"--append-log")
            options.append_log = true;
        else if (argument == L"--elevating")
            options.elevating = true;
        else if (argument == L"--asked")
            options.asked = true;
        else if (argument == L"--log")
            value = &options.log_path;
        else if (argument == L"--remove-from")
            value = &options.remove_from;
        else if (problem.empty())
            problem = argument;
        if (value == nullptr)
            continue;
        // A missing or empty value is a fault, and ++i skips the empty argument so it is not read
        // as an option: "--log", "", "/S" still sets quiet.
        if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
            if (problem.empty())
                problem = argument;
            ++i;
            continue;
        }
        *value = arguments[++i];
    }
    return problem.empty();
}
