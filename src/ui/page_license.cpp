#include "ui/page_license.h"

#include <richedit.h>

#include <cstring>
#include <string>

#include "res/resource.h"
#include "setup/settings_sets.h"

namespace {

struct rtf_source {
    const char* text;
    size_t left;
};

// Hands the view the next piece of the text; nothing left ends the stream.
DWORD CALLBACK read_rtf(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given)
{
    auto* source = reinterpret_cast<rtf_source*>(cookie);
    size_t n = source->left < static_cast<size_t>(wanted) ? source->left : static_cast<size_t>(wanted);
    std::memcpy(buffer, source->text, n);
    source->text += n;
    source->left -= n;
    *given = static_cast<LONG>(n);
    return 0;
}

}  // namespace

bool page_license::create(setup_frame& frame)
{
    if (!create_page(frame, IDD_LICENSE)) return false;
    accept_.bind_item(get(), IDC_ACCEPT);
    view_.bind_item(get(), IDC_LICENSE_VIEW);
    // The text runs to its terminator: a NUL inside the file ends it there.
    const std::string& text = frame.settings->license_text;
    rtf_source source{text.c_str(), std::strlen(text.c_str())};
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    stream.pfnCallback = read_rtf;
    view_.send(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    view_.send(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(10, 10));
    return true;
}

void page_license::on_enter()
{
    frame().next_button.enable(accept_.checked());
    if (!accept_.checked()) accept_.focus();
}

void page_license::on_leave()
{
    frame().settings->eula_accepted = accept_.checked();
    // From here on there is no leaving by Exit; Esc and the close box keep working.
    frame().exit_button.show(SW_HIDE);
}

void page_license::on_command(int id)
{
    if (id != IDC_ACCEPT) return;
    if (accept_.checked()) {
        frame().next_button.enable(true);
        frame().next_button.focus();
    } else {
        frame().next_button.enable(false);
    }
}
