/*
 * Shows the uninstaller's question and warnings in its own message box, with its title, its icon
 * and flags that bring the box to the front with a taskbar button. Every warning is written to the
 * log at level 0 before any box is shown.
 */
#include "uninstall/uninstall_messages.h"

#include <windows.h>

#include "log/load_string.h"
#include "log/utf8.h"
#include "toolkit/message_flags.h"
#include "toolkit/xfc_message_box.h"
#include "uninstall/uninstall_resource.h"

namespace {

int show(const std::wstring& text, unsigned flags)
{
    message_request request;
    request.title = uninstall_title;
    request.text = text;
    request.flags = flags | mb_to_front | mb_taskbar_button;
    request.icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_UNINSTALL_APP));
    xfc_message_box box(request);
    return box.run();
}

std::wstring with_detail(unsigned string_id, const std::wstring& detail)
{
    std::wstring text = load_string(string_id);
    // Only the first "%s" is replaced, and a string without one shows no detail: "No record in %s"
    // with detail "C:\X\" gives "No record in C:\X\".
    const size_t mark = text.find(L"%s");
    if (mark != std::wstring::npos)
        text.replace(mark, 2, detail);
    return text;
}

}  // namespace

answer ask(unsigned string_id)
{
    // Enter takes the answer that changes nothing; the box cannot be left but by an answer.
    const int given = show(load_string(string_id), mb_yes_no | mb_icon_question | mb_default_second);
    // Any result other than Yes or No counts as not shown.
    return given == answer_yes ? answer::yes : given == answer_no ? answer::no : answer::not_shown;
}

void tell(const uninstall_options& options, uninstall_log& log, unsigned string_id, const std::wstring& detail)
{
    const std::wstring text = with_detail(string_id, detail);
    log.lines().write(0, "%s\n", to_utf8(text).c_str());
    if (!options.quiet)
        (void)show(text, mb_ok | mb_icon_warning);
}
