#include "ui/message_box.h"

namespace {

UINT system_buttons(unsigned flags)
{
    switch (flags & 0x0F) {
    case mb_ok_cancel: return MB_OKCANCEL;
    case mb_yes_no: return MB_YESNO;
    case mb_yes_no_cancel: return MB_YESNOCANCEL;
    default: return MB_OK;
    }
}

UINT system_icon(unsigned flags)
{
    switch (flags & 0xF0) {
    case mb_icon_information: return MB_ICONINFORMATION;
    case mb_icon_question: return MB_ICONQUESTION;
    case mb_icon_warning: return MB_ICONWARNING;
    case mb_icon_error: return MB_ICONERROR;
    default: return 0;
    }
}

}  // namespace

int message_box(HWND owner, const std::wstring& title, const std::wstring& text, unsigned flags)
{
    // The system's box stands in for the program's own until that one is built; the flags are
    // translated so that callers already speak the program's convention.
    return MessageBoxW(owner, text.c_str(), title.c_str(), system_buttons(flags) | system_icon(flags) | MB_SETFOREGROUND);
}
