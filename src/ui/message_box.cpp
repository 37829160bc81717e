#include "ui/message_box.h"

#include "log/fatal.h"
#include "setup/app_identity.h"
#include "toolkit/xfc_message_box.h"

namespace {

// One box at a time: a second one from a handler of the first is a fault of the program.
LONG open_boxes = 0;

// The remembered option counts only for the answer it remembers: leaving a ticked box with Esc
// or the close box is no answer to remember.
unsigned remembered(unsigned option, unsigned flags, int answer)
{
    static const int first_answers[4] = {answer_ok, answer_ok, answer_yes, answer_yes};
    static const int second_answers[4] = {-1, answer_cancel, answer_no, answer_no};
    unsigned set_number = flags & mb_buttons_mask;
    if (set_number < 1 || set_number > 4) return 0;
    if (option == mb_remember_first && answer == first_answers[set_number - 1]) return option;
    if (option == mb_remember_second && answer == second_answers[set_number - 1]) return option;
    return 0;
}

}  // namespace

int message_box(const std::wstring& text, unsigned flags, unsigned* option, unsigned timeout_ms)
{
    VX_ASSERT(InterlockedIncrement(&open_boxes) == 1, "message box: a box is already open");
    message_request request;
    request.owner = GetActiveWindow();
    request.title = app_id().title;
    request.text = text;
    request.flags = flags | (option != nullptr ? (*option & mb_remember_mask) : 0);
    request.icon = (flags & mb_icon_mask) == 0 ? app_id().icon : nullptr;
    request.timeout_ms = timeout_ms;
    int answer;
    {
        xfc_message_box box(request);
        answer = box.run();
    }
    if (option != nullptr) *option = remembered(request.flags & mb_remember_mask, flags, answer);
    InterlockedDecrement(&open_boxes);
    return answer;
}

int message_box_string(UINT string_id, unsigned flags)
{
    const wchar_t* text = nullptr;
    // With a buffer size of 0 the string is not copied: its address in the resources comes back.
    int length = LoadStringW(app_id().instance, string_id, reinterpret_cast<wchar_t*>(&text), 0);
    return message_box(std::wstring(text != nullptr ? text : L"", length > 0 ? static_cast<size_t>(length) : 0),
                       flags);
}
