/*
 * Runs the wizard frame. run opens IDD_FRAME modally. on_init creates every page added by then,
 * fits the frame's height to the pages, shows page 0 and restores a saved placement. Next asks the
 * current page's on_next, then moves on or ends with 1. Esc ends with 2, but only while closing is
 * allowed. current_ starts past every index, so the first show_page has no page to leave.
 */
#include "ui/main_window.h"

#include "log/fatal.h"
#include "res/resource.h"
#include "setup/settings_sets.h"
#include "setup/setup_context.h"

// Sets the setup_frame member that the pages read through frame(); the settings must outlive the
// wizard.
main_window::main_window(install_settings& install) { settings = &install; }

int main_window::run() { return run_modal(IDD_FRAME); }

bool main_window::hidden() const { return settings->ui_mode == ui_hidden; }

void main_window::on_init()
{
    if (big_icon_.load(GetSystemMetrics(SM_CXICON))) send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon_.get()));
    if (small_icon_.load(GetSystemMetrics(SM_CXSMICON)))
        send(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_.get()));
    next_button.bind_item(get(), IDC_NEXT);
    exit_button.bind_item(get(), IDCANCEL);
    // The order matters. create_pages takes page_rect_ from the first page, fit_to_pages needs it,
    // and restore_saved_place comes last so a saved rectangle replaces the fitted frame.
    create_pages();
    fit_to_pages();
    show_page(0);
    restore_saved_place();
    if (!hidden()) bring_to_front();
}

void main_window::create_pages()
{
    VX_ASSERT(!pages_.empty(), "wizard: no pages");
    for (setup_page* page : pages_) {
        VX_ASSERT(page->create(*this), "wizard: a page could not be created");
        RECT rect = page->window_rect();
        if (page == pages_.front()) {
            // Only the width and height of this rectangle are used later; fit_to_pages sets its
            // position.
            page_rect_ = rect;
        } else {
            // All pages share page_rect_, and the separator and buttons sit under it, so one
            // height must fit every page.
            VX_ASSERT(rect.bottom - rect.top == page_rect_.bottom - page_rect_.top, "wizard: pages of different heights");
        }
    }
}

// The page templates take the height the system's message font gives them: the separator and the
// buttons go right under the pages, and the frame grows or shrinks with them.
void main_window::fit_to_pages()
{
    const int width = page_rect_.right - page_rect_.left;
    const int height = page_rect_.bottom - page_rect_.top;
    const RECT client = client_rect();
    page_rect_.top = 0;
    page_rect_.bottom = height;
    // This centres the pages in the client area. For example, a client 500 wide and a page 460
    // wide give left 250 - 230 = 20 and right 480.
    page_rect_.left = client.right / 2 - width / 2;
    page_rect_.right = page_rect_.left + width;

    sfc_hwnd separator;
    separator.bind_item(get(), IDC_SEPARATOR);
    // This can be negative. With pages 300 high and the separator's top at 320, shift is -20: the
    // separator and both buttons move up 20, and the frame's bottom moves up 20 too.
    const int shift = height - separator.window_rect(get()).top;
    for (sfc_hwnd* control : {&separator, static_cast<sfc_hwnd*>(&next_button), static_cast<sfc_hwnd*>(&exit_button)}) {
        RECT rect = control->window_rect(get());
        OffsetRect(&rect, 0, shift);
        control->move(rect);
    }
    RECT frame = window_rect();
    frame.bottom += shift;
    move(frame);
}

void main_window::show_page(size_t index)
{
    VX_ASSERT(index < pages_.size(), "wizard: no such page");
    // Before the first page current_ is out of range, so no page is left then.
    if (current_ < pages_.size()) {
        setup_page* leaving = pages_[current_];
        leaving->on_leave();
        leaving->enable(false);
        leaving->show(SW_HIDE);
    }
    current_ = index;
    setup_page* page = pages_[index];
    // Each page is moved into place only when it is entered.
    page->move(page_rect_);
    page->enable(true);
    page->on_enter();
    page->show(SW_SHOW);
    // The keyboard starts on the page's first field, or on Next when the page has none.
    HWND focus = GetFocus();
    // Focus that is already on a visible, enabled control of the frame stays where it is.
    if (focus == nullptr || !IsChild(get(), focus) || !IsWindowVisible(focus) || !IsWindowEnabled(focus)) {
        HWND first = GetNextDlgTabItem(page->get(), nullptr, FALSE);
        if (next_button.is_visible() && IsWindowEnabled(next_button.get()))
            next_button.focus();
        else if (first != nullptr)
            SetFocus(first);
    }
}

// A wizard restarted with full rights opens where the first one was.
void main_window::restore_saved_place()
{
    const rect32& saved = settings->ui_rect;
    // A rectangle with zero width or height means no place was saved.
    if (saved.left == saved.right || saved.top == saved.bottom) return;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(get(), &placement)) return;
    placement.rcNormalPosition = RECT{saved.left, saved.top, saved.right, saved.bottom};
    // The window goes through minimized and then restored, so it ends restored at the saved normal
    // position.
    placement.showCmd = SW_SHOWMINIMIZED;
    SetWindowPlacement(get(), &placement);
    placement.showCmd = SW_RESTORE;
    SetWindowPlacement(get(), &placement);
}

void main_window::allow_close(bool allowed)
{
    // A repeated call with the same value changes nothing.
    if (allowed == close_allowed_) return;
    close_allowed_ = allowed;
    // Greying Close in the system menu also disables the close box.
    EnableMenuItem(GetSystemMenu(get(), FALSE), SC_CLOSE, MF_BYCOMMAND | (allowed ? MF_ENABLED : MF_GRAYED));
}

// Unlike run's 1 and 2, ending from here gives 0.
void main_window::close() { end(0); }

void main_window::on_cancel()
{
    // While closing is not allowed, Esc and the close box do nothing.
    if (close_allowed_) end(2);
}

void main_window::on_command(int id)
{
    if (id != IDC_NEXT || current_ >= pages_.size()) return;
    if (!pages_[current_]->on_next()) return;
    // Passing on_next on the last page finishes the wizard with 1.
    if (current_ + 1 < pages_.size())
        show_page(current_ + 1);
    else
        end(1);
}

bool main_window::on_message(sfc_message& message)
{
    // Nobody is to see a hidden run: the frame refuses every attempt to show it.
    if (message.msg == WM_WINDOWPOSCHANGING && hidden()) reinterpret_cast<WINDOWPOS*>(message.lparam)->flags &= ~SWP_SHOWWINDOW;
    return sfc_dialog::on_message(message);
}
