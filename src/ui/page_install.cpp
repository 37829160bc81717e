#include "ui/page_install.h"

#include <richedit.h>

#include "install/install_worker.h"
#include "install/launch_app.h"
#include "log/load_string.h"
#include "res/resource.h"
#include "setup/settings_sets.h"
#include "setup/setup_context.h"

namespace {

constexpr UINT_PTR worker_timer = 4660;
constexpr UINT worker_poll_ms = 250;
constexpr DWORD worker_end_wait_ms = 5000;

}  // namespace

page_install::page_install(install_settings& settings, setup_context2& ctx)
    : settings_(settings), context_(ctx), status_(settings.status_queue), job_{settings, ctx, status_}
{
    // The pauses between lines are there to be read; nobody reads a hidden run.
    status_.paced = settings.ui_mode != ui_hidden;
}

bool page_install::create(setup_frame& frame) { return create_page(frame, IDD_INSTALL); }

void page_install::on_init()
{
    view_.bind_item(get(), IDC_STATUS_VIEW);
    // The results written after a tab ("ok", "failed") line up.
    const int tab_stop = 200;
    view_.send(EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab_stop));
    view_.send(EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(5, 0));
}

void page_install::on_enter()
{
    frame().next_button.set_text(load_string(IDS_CANCEL_BUTTON));
    frame().allow_close(false);
    frame().exit_button.show(SW_HIDE);
    flush();
    status_.window = get();
    const bool early = worker_started_;
    if (!early) {
        worker_started_ = true;
        // Without a worker the first tick finds nothing running and the page ends unsuccessful.
        (void)start_install_worker(job_, worker_, &context_.errors());
    }
    SetTimer(get(), worker_timer, worker_poll_ms, nullptr);
    // A procedure that ended before the page was there had nobody to tell.
    if (early) check_worker(0);
}

void page_install::start_early()
{
    if (worker_started_) return;
    worker_started_ = true;
    (void)start_install_worker(job_, worker_, &context_.errors());
}

bool page_install::wait_for_worker()
{
    if (worker_) WaitForSingleObject(worker_.get(), INFINITE);
    return settings_.succeeded;
}

void page_install::flush()
{
    for (const std::wstring& line : take_status(status_)) {
        CHARRANGE end{-1, -1};
        view_.send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
        view_.send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
        view_.send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
        view_.send(WM_VSCROLL, SB_BOTTOM);
    }
}

bool page_install::on_message(sfc_message& message)
{
    if (message.msg == status_notify_message) flush();
    // The worker is past the procedure and only returning: the page moves on now rather than at
    // its next tick, which would cost every unattended run up to a quarter of a second.
    if (message.msg == status_done_message) check_worker(worker_end_wait_ms);
    return setup_page::on_message(message);
}

bool page_install::on_next()
{
    if (worker_) {
        // Once: the button is disabled until the worker has ended.
        settings_.cancel_requested = true;
        frame().next_button.set_text(load_string(IDS_PLEASE_WAIT));
        frame().next_button.enable(false);
        post_status(status_, L"\r\n" + load_string(IDS_CANCELLING) + L"\r\n", 0);
        flush();
        return false;
    }
    if (settings_.succeeded && !settings_.launch_app) (void)launch_app(context_, settings_.launch_app_as_admin);
    return true;
}

void page_install::on_timer(UINT_PTR id)
{
    if (id == worker_timer) check_worker(0);
}

void page_install::check_worker(DWORD wait_ms)
{
    if (!started() || ended_) return;
    if (worker_ && WaitForSingleObject(worker_.get(), wait_ms) == WAIT_TIMEOUT) return;
    ended_ = true;
    KillTimer(get(), worker_timer);
    worker_.reset();
    const bool succeeded = settings_.succeeded;
    if (settings_.ui_mode == ui_hidden || (settings_.ui_mode == ui_express && succeeded)) {
        frame().close();
        return;
    }
    show_end_state();
}

void page_install::show_end_state()
{
    flush();
    sfc_hbutton& next = frame().next_button;
    if (settings_.succeeded && !settings_.launch_app) {
        // The longer label takes room to the left, where Exit was.
        RECT rect = next.window_rect(frame().frame_window());
        rect.left -= (rect.right - rect.left) / 2;
        next.move(rect);
        next.set_text(load_string(IDS_RUN_APP));
    } else {
        next.set_text(load_string(IDS_EXIT));
    }
    next.enable(true);
    frame().allow_close(true);
}
