#include "ui/update_window.h"

#include "platform/wow64.h"
#include "res/resource.h"
#include "setup/settings_sets.h"
#include "setup/setup_context.h"
#include "ui/busy_window.h"
#include "ui/message_box.h"

namespace {

constexpr UINT_PTR worker_timer = 4660;
constexpr UINT worker_poll_ms = 250;
// Long enough to read the window's line once the update is done.
constexpr DWORD linger_ms = 1000;

// A failure without a text of its own (the worker never ran) still gets the general line.
std::wstring string_or_nothing(int id)
{
    const wchar_t* text = nullptr;
    int length = id > 0 ? LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(id), reinterpret_cast<wchar_t*>(&text), 0) : 0;
    return length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

}  // namespace

int update_window::run() { return run_modal(IDD_UPDATE); }

bool update_window::hidden() const { return settings_.ui_mode == ui_hidden; }

void update_window::on_init()
{
    start_busy_window(*this, big_icon_, small_icon_);
    if (!hidden()) bring_to_front();
    settings_.failure = -1;
    worker_.reset(CreateThread(nullptr, 0, worker, this, 0, nullptr));
    if (SetTimer(get(), worker_timer, worker_poll_ms, nullptr)) return;
    // Without its timer nothing would tell the window that the worker is done, and it would never
    // end. The update must not be cut short either: the window waits for it here, unseen (the
    // window is shown only after this), and then tells the outcome as ever.
    VX_REPORT(&settings_.context->errors(), "SetTimer", GetLastError());
    if (worker_) WaitForSingleObject(worker_.get(), INFINITE);
    finish();
}

DWORD WINAPI update_window::worker(void* parameter)
{
    auto* self = static_cast<update_window*>(parameter);
    setup_context2& ctx = *self->settings_.context;
    // The redirection is switched per thread: this one starts with it on, like every new thread.
    void* saved = nullptr;
    const bool switched = ctx.wow64 && disable_fs_redirection(saved, &ctx.errors());
    if (ctx.wow64 && !switched) return 0;  // the mark stays -1: the update failed
    self->job_(self->settings_);
    if (switched) (void)revert_fs_redirection(saved, &ctx.errors());
    return 0;
}

void update_window::on_timer(UINT_PTR id)
{
    if (id != worker_timer) return;
    if (worker_ && WaitForSingleObject(worker_.get(), 0) == WAIT_TIMEOUT) return;
    KillTimer(get(), worker_timer);
    finish();
}

void update_window::finish()
{
    worker_.reset();
    Sleep(linger_ms);
    show(SW_HIDE);
    report_outcome();
    end(1);
}

void update_window::report_outcome()
{
    const int failure = settings_.failure;
    if (failure != 0) {
        if (hidden()) return;
        std::wstring text = string_or_nothing(IDS_UPDATE_FAILED);
        const std::wstring why = string_or_nothing(failure);
        if (!why.empty()) text += L"\n" + why;
        (void)message_box(text, mb_ok | mb_icon_warning | mb_to_front | mb_taskbar_button);
    } else if (settings_.ui_mode == ui_interactive) {
        (void)message_box(string_or_nothing(IDS_UPDATE_SUCCEEDED), mb_ok | mb_to_front | mb_taskbar_button);
    }
}

bool update_window::on_message(sfc_message& message)
{
    // Nobody is to see a hidden run: the window refuses every attempt to show it.
    if (message.msg == WM_WINDOWPOSCHANGING && hidden()) reinterpret_cast<WINDOWPOS*>(message.lparam)->flags &= ~SWP_SHOWWINDOW;
    return sfc_dialog::on_message(message);
}
