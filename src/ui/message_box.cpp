#include "ui/message_box.h"

#include "setup/app_identity.h"

namespace {

UINT system_buttons(unsigned flags)
{
    switch (flags & mb_buttons_mask) {
    case mb_ok_cancel: return MB_OKCANCEL;
    case mb_yes_no: return MB_YESNO;
    case mb_yes_no_cancel: return MB_YESNOCANCEL;
    default: return MB_OK;
    }
}

UINT system_icon(unsigned flags)
{
    switch (flags & mb_icon_mask) {
    case mb_icon_information: return MB_ICONINFORMATION;
    case mb_icon_question: return MB_ICONQUESTION;
    case mb_icon_warning: return MB_ICONWARNING;
    case mb_icon_error: return MB_ICONERROR;
    default: return 0;
    }
}

}  // namespace

int message_box(const std::wstring& text, unsigned flags, unsigned* option)
{
    // The system's box stands in for the program's own until that one is built.
    if (option) *option = 0;
    return MessageBoxW(GetActiveWindow(), text.c_str(), app_id().title,
                       system_buttons(flags) | system_icon(flags) | MB_SETFOREGROUND);
}

int message_box_string(UINT string_id, unsigned flags)
{
    wchar_t text[1024];
    int length = LoadStringW(app_id().instance, string_id, text, 1024);
    return message_box(std::wstring(text, length > 0 ? static_cast<size_t>(length) : 0), flags);
}
