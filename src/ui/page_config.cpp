#include "ui/page_config.h"

#include <shlobj.h>

#include "log/load_string.h"
#include "platform/fs.h"
#include "res/resource.h"
#include "setup/install_folder_rule.h"
#include "setup/settings_sets.h"
#include "setup/setup_context.h"
#include "toolkit/shake.h"
#include "ui/message_box.h"

namespace {

// The user declined the elevation prompt: nothing to report.
constexpr unsigned long declined_by_user = ERROR_CANCELLED;

std::wstring replace_placeholder(std::wstring text, const std::wstring& value)
{
    size_t at = text.find(L"%s");
    if (at != std::wstring::npos) text.replace(at, 2, value);
    return text;
}

// The rule of install folders; a refusal says why, and the page stays. On success path is the
// normalised folder.
bool accepted(const setup_context2& ctx, std::wstring& path)
{
    const folder_verdict verdict = check_install_folder(ctx, path);
    if (verdict == folder_ok) return true;
    (void)message_box_string(verdict, mb_ok | mb_icon_warning);
    return false;
}

}  // namespace

std::wstring trimmed_path(const std::wstring& text)
{
    const wchar_t* blanks = L"\t\n\v\f\r ";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::wstring::npos) return std::wstring();
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool page_config::create(setup_frame& frame)
{
    settings_ = frame.settings;
    context_ = frame.settings->context;
    return create_page(frame, IDD_CONFIG);
}

void page_config::on_init()
{
    for_everyone_.bind_item(get(), IDC_FOR_EVERYONE);
    for_myself_.bind_item(get(), IDC_FOR_MYSELF);
    location_.attach_to_item(get(), IDC_LOCATION);
    location_.send(EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(5, 0));
}

void page_config::on_enter()
{
    frame().next_button.set_text(L"  " + load_string(IDS_INSTALL_BUTTON) + L"  ");
    // A folder from the command line (--folder) stands until a choice on the page replaces it.
    const std::wstring given = settings_->path;
    apply_choice(settings_->as_admin);
    if (!given.empty()) location_.set_text(settings_->path = given);
}

// A choice brings its own folder: a path typed for the other choice would not suit it.
void page_config::apply_choice(bool for_everyone)
{
    settings_->as_admin = for_everyone;
    settings_->path = for_everyone ? context_->path_admin : context_->path_user;
    for_everyone_.set_check(for_everyone);
    for_myself_.set_check(!for_everyone);
    location_.set_text(settings_->path);
    const bool shield = for_everyone && context_->needs_elevation;
    frame().next_button.send(BCM_SETSHIELD, 0, shield ? 1 : 0);
}

void page_config::on_command(int id)
{
    switch (id) {
    case IDC_FOR_EVERYONE: apply_choice(true); break;
    case IDC_FOR_MYSELF: apply_choice(false); break;
    case IDC_BROWSE: browse(); break;
    default: break;
    }
}

void page_config::browse()
{
    const std::wstring title = load_string(IDS_BROWSE_TITLE);
    BROWSEINFOW info{};
    info.hwndOwner = get();
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (chosen == nullptr) return;
    wchar_t path[MAX_PATH] = {};
    const bool named = SHGetPathFromIDListW(chosen, path) != FALSE;
    CoTaskMemFree(chosen);
    std::wstring folder = path;
    if (!named || folder.empty() || !accepted(*context_, folder)) return;
    if (is_folder(folder) && !is_folder_empty(folder)) {
        const std::wstring question = replace_placeholder(load_string(IDS_FOLDER_NOT_EMPTY), folder);
        if (message_box(question, mb_yes_no) != answer_yes) return;
    }
    settings_->path = folder;
    location_.set_text(folder);
}

bool page_config::on_next()
{
    settings_->path = trimmed_path(location_.get_text());
    if (settings_->path.empty()) {
        shake({location_.get()});
        return false;
    }
    if (!accepted(*context_, settings_->path)) {
        SetFocus(location_.get());
        return false;
    }
    if (settings_->as_admin && context_->needs_elevation) {
        if (hand_over()) frame().close();
        return false;
    }
    return true;
}

// Runs the installation for everyone in an elevated copy of the setup, which opens its wizard
// where this one was. This one stays out of sight meanwhile, and comes back if the copy could not
// be started.
bool page_config::hand_over()
{
    context_->log().write(2, "Restarting as Administrator...\n");
    HWND frame_window = frame().frame_window();
    RECT place{};
    GetWindowRect(frame_window, &place);
    settings_->ui_rect = rect32{place.left, place.top, place.right, place.bottom};
    const UINT keep = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    SetWindowPos(frame_window, nullptr, 0, 0, 0, 0, keep | SWP_HIDEWINDOW);
    restart_outcome outcome;
    if (restart_for_install(*context_, *settings_, outcome)) {
        handed_over_ = outcome;
        return true;
    }
    SetWindowPos(frame_window, nullptr, 0, 0, 0, 0, keep | SWP_SHOWWINDOW);
    if (context_->errors().last().code != declined_by_user)
        (void)message_box_string(IDS_RESTART_FAILED, mb_ok | mb_icon_warning);
    return false;
}
