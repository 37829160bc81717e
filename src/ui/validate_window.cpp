/*
 * Shows a busy window on its own thread, but only when validation outlasts show_after_ms, and
 * keeps it up for at least shown_at_least_ms once it appears. The main thread owns the window
 * object: show_validation_window creates it and starts window_thread, and close_validation_window
 * raises close_requested, waits for that thread and deletes the window. The window polls the flag
 * on a timer rather than being ended from outside.
 */
#include "ui/validate_window.h"

#include <atomic>

#include "log/fatal.h"
#include "platform/handles.h"
#include "res/resource.h"
#include "toolkit/gdi_handles.h"
#include "toolkit/sfc_dialog.h"
#include "ui/busy_window.h"

namespace {

constexpr DWORD show_after_ms = 500;
constexpr DWORD shown_at_least_ms = 1000;
constexpr UINT poll_ms = 250;

class validate_window : public sfc_dialog {
public:
    // Written by the main thread and read on the window's thread, hence atomic.
    std::atomic<bool> close_requested{false};

protected:
    void on_init() override
    {
        start_busy_window(*this, big_icon_, small_icon_);
        start_time_ = GetTickCount();
        if (close_requested) {
            end(2);  // the check ended while the thread slept: never shown
            return;
        }
        SetTimer(get(), 1, poll_ms, nullptr);
    }
    void on_cancel() override {}
    bool on_message(sfc_message& message) override
    {
        if (message.msg != WM_TIMER) return sfc_dialog::on_message(message);
        // Unsigned subtraction keeps the elapsed time right across the tick count's wrap. Example:
        // opened at 0 and asked to close at 200 ms, it ends on the tick near 1250 ms, the first
        // one past 1000.
        if (close_requested && GetTickCount() - start_time_ > shown_at_least_ms) end(2);
        return true;
    }

private:
    sfc_icon big_icon_;
    sfc_icon small_icon_;
    DWORD start_time_ = 0;
};

// Only the main thread starts and closes the window.
validate_window* the_window = nullptr;
HANDLE the_thread = nullptr;

DWORD WINAPI window_thread(void* parameter)
{
    Sleep(show_after_ms);
    (void)static_cast<validate_window*>(parameter)->run_modal(IDD_VALIDATE);
    return 0;
}

}  // namespace

void show_validation_window()
{
    VX_ASSERT(the_window == nullptr, "validation window: shown twice");
    the_window = new validate_window;
    the_thread = CreateThread(nullptr, 0, window_thread, the_window, 0, nullptr);
    if (the_thread == nullptr) {
        delete the_window;
        the_window = nullptr;
    }
}

void close_validation_window()
{
    if (the_window == nullptr) return;
    the_window->close_requested = true;
    WaitForSingleObject(the_thread, INFINITE);
    CloseHandle(the_thread);
    the_thread = nullptr;
    delete the_window;
    the_window = nullptr;
}
