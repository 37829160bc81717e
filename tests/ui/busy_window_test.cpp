// The two busy windows under Wine: when the validation window shows and how long it stays, and the
// update window with a stand-in for the update procedure - shown or not per mode, its outcome told
// in the message box (read and answered from a second thread), and its picture at the screen's
// resolution (update_window_<dpi>dpi.bmp under the build tree).
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>

#include "box_session.h"
#include "res/resource.h"
#include "setup/settings_sets.h"
#include "setup/setup_context.h"
#include "support/screen_picture.h"
#include "ui/update_window.h"
#include "ui/validate_window.h"

namespace {

const wchar_t busy_title[] = L"Valmox 2 Update";

// Watches from a thread of its own for a shown busy window, and when it was first and last seen.
class window_watch {
public:
    window_watch() { thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr); }
    ~window_watch() { stop(); }
    void stop()
    {
        if (thread_ == nullptr) return;
        stopping_ = true;
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    bool seen() const { return first_ != 0; }
    DWORD shown_for() const { return last_ - first_; }
    DWORD first_seen() const { return first_; }

private:
    static DWORD WINAPI run(void* parameter)
    {
        auto* self = static_cast<window_watch*>(parameter);
        while (!self->stopping_) {
            HWND window = FindWindowW(L"#32770", busy_title);
            if (window != nullptr && IsWindowVisible(window)) {
                const DWORD now = GetTickCount();
                if (self->first_ == 0) self->first_ = now;
                self->last_ = now;
            }
            Sleep(20);
        }
        return 0;
    }

    HANDLE thread_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::atomic<DWORD> first_{0};
    std::atomic<DWORD> last_{0};
};

TEST(validation_window, a_quick_validation_shows_nothing)
{
    window_watch watch;
    const DWORD start = GetTickCount();
    show_validation_window();
    Sleep(100);  // the validation
    close_validation_window();
    const DWORD elapsed = GetTickCount() - start;
    watch.stop();
    EXPECT_FALSE(watch.seen());
    // The close waits for the window's thread, which sleeps its half second before anything else.
    EXPECT_GE(elapsed, 450u);
}

TEST(validation_window, a_slow_validation_shows_the_window_for_at_least_a_second)
{
    window_watch watch;
    const DWORD start = GetTickCount();
    show_validation_window();
    Sleep(700);  // the validation
    close_validation_window();
    watch.stop();
    ASSERT_TRUE(watch.seen());
    EXPECT_GE(watch.first_seen() - start, 450u);
    EXPECT_GE(watch.shown_for(), 900u);
    EXPECT_EQ(FindWindowW(L"#32770", busy_title), nullptr) << "the window is gone when the close returns";
}

TEST(validation_window_death, showing_a_second_one_is_a_programming_error)
{
    EXPECT_DEATH(
        {
            show_validation_window();
            show_validation_window();
        },
        "shown twice");
}

// Stands in for the update procedure: takes a moment, then sets the outcome the test chose.
std::atomic<int> chosen_failure{0};

void stand_in_update(update_settings& settings)
{
    Sleep(1200);
    settings.failure = chosen_failure;
}

struct update_outcome {
    int failure = -2;
    bool window_seen = false;
    bool box_found = false;
    std::wstring box_text;
    std::string last_failure;  // the system call the setup's failure logger heard of last
};

update_outcome run_update_window(uint32_t mode, int failure, bool keep_picture = false)
{
    setup_context2 ctx;
    ctx.ui_mode = mode;
    update_settings settings(ctx.ui_mode, ctx.ui_console);
    settings.context = &ctx;
    chosen_failure = failure;
    update_outcome outcome;
    window_watch watch;
    // A person watches the screen: takes a picture of the window and answers the message that follows.
    struct person {
        update_outcome* outcome;
        bool keep_picture;
        static DWORD WINAPI run(void* parameter)
        {
            auto* self = static_cast<person*>(parameter);
            HWND window = nullptr;
            for (int tries = 0; tries < 50 && window == nullptr; ++tries) {
                HWND found = FindWindowW(L"#32770", busy_title);
                if (found != nullptr && IsWindowVisible(found)) window = found;
                Sleep(50);
            }
            if (window != nullptr && self->keep_picture) {
                sfc_memory_dc picture;
                if (capture_client(window, picture)) save_picture(picture, "update_window");
            }
            for (int tries = 0; tries < 60; ++tries) {
                HWND box = FindWindowW(L"#32770", L"Valmox 2 Setup");
                if (box != nullptr && IsWindowVisible(box)) {
                    self->outcome->box_found = true;
                    self->outcome->box_text = text_of(GetDlgItem(box, mbc_text));
                    bring_forward(box);
                    click(GetDlgItem(box, mbc_right));
                    break;
                }
                Sleep(100);
            }
            return 0;
        }
    } someone{&outcome, keep_picture};
    HANDLE thread = CreateThread(nullptr, 0, person::run, &someone, 0, nullptr);
    update_window window(settings, stand_in_update);
    (void)window.run();
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    watch.stop();
    outcome.failure = settings.failure;
    outcome.window_seen = watch.seen();
    outcome.last_failure = ctx.errors().last().api;
    return outcome;
}

TEST(update_window, interactive_success_says_so_and_express_success_says_nothing)
{
    update_outcome interactive = run_update_window(ui_interactive, 0, true);
    EXPECT_TRUE(interactive.window_seen);
    EXPECT_EQ(interactive.failure, 0);
    EXPECT_TRUE(interactive.box_found);
    EXPECT_EQ(interactive.box_text, L"Your Valmox 2 installation has been successfully updated.");

    update_outcome express = run_update_window(ui_express, 0);
    EXPECT_TRUE(express.window_seen);
    EXPECT_FALSE(express.box_found);
}

TEST(update_window, a_failure_is_told_with_its_reason_unless_hidden)
{
    update_outcome express = run_update_window(ui_express, IDS_RESTART_FAILED);
    EXPECT_TRUE(express.window_seen);
    EXPECT_EQ(express.failure, IDS_RESTART_FAILED);
    EXPECT_TRUE(express.box_found);
    EXPECT_EQ(express.box_text,
              L"Failed to update your Valmox 2 installation.\nFailed to restart with full administrative rights");

    update_outcome hidden = run_update_window(ui_hidden, IDS_RESTART_FAILED);
    EXPECT_FALSE(hidden.window_seen);
    EXPECT_FALSE(hidden.box_found);
    EXPECT_EQ(hidden.failure, IDS_RESTART_FAILED);
}

// The program calls SetTimer through this executable's import table: while one of these lives,
// the entry refuses the update window's timer (4660), as the system refuses a timer when it has
// none left, and lets every other timer through.
extern "C" UINT_PTR(WINAPI* imported_set_timer)(HWND, UINT_PTR, UINT, TIMERPROC) __asm__("__imp__SetTimer@16");

class refused_update_timer {
public:
    refused_update_timer()
    {
        real_ = imported_set_timer;
        point_to(refuse);
    }
    ~refused_update_timer() { point_to(real_); }

private:
    using set_timer_fn = UINT_PTR(WINAPI*)(HWND, UINT_PTR, UINT, TIMERPROC);
    static void point_to(set_timer_fn target)
    {
        DWORD old = 0;
        VirtualProtect(&imported_set_timer, sizeof imported_set_timer, PAGE_READWRITE, &old);
        imported_set_timer = target;
        VirtualProtect(&imported_set_timer, sizeof imported_set_timer, old, &old);
    }
    static UINT_PTR WINAPI refuse(HWND window, UINT_PTR id, UINT period, TIMERPROC procedure)
    {
        if (id != 4660) return real_(window, id, period, procedure);
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return 0;
    }
    static inline set_timer_fn real_ = nullptr;
};

// A window without its timer would wait for ever: after a generous minute this rescues it with
// the tick it lacks, so that the test fails instead of hanging.
class hang_watch {
public:
    hang_watch() { thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr); }
    ~hang_watch()
    {
        SetEvent(done_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(done_);
    }
    bool rescued() const { return rescued_; }

private:
    static DWORD WINAPI run(void* parameter)
    {
        auto* self = static_cast<hang_watch*>(parameter);
        while (WaitForSingleObject(self->done_, 60000) == WAIT_TIMEOUT) {
            HWND window = FindWindowW(L"#32770", busy_title);
            if (window == nullptr) continue;
            self->rescued_ = true;
            PostMessageW(window, WM_TIMER, 4660, 0);
        }
        return 0;
    }
    HANDLE done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread_ = nullptr;
    std::atomic<bool> rescued_{false};
};

TEST(update_window, without_its_timer_it_waits_for_the_update_and_still_tells_the_outcome)
{
    const struct {
        uint32_t mode;
        int failure;
        const wchar_t* box_text;  // null: no message
    } cases[] = {
        {ui_express, 0, nullptr},
        {ui_express, IDS_RESTART_FAILED,
         L"Failed to update your Valmox 2 installation.\nFailed to restart with full administrative rights"},
        {ui_interactive, 0, L"Your Valmox 2 installation has been successfully updated."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.failure);
        update_outcome outcome;
        bool rescued = false;
        {
            const refused_update_timer refused;
            const hang_watch watch;
            outcome = run_update_window(c.mode, c.failure);
            rescued = watch.rescued();
        }
        EXPECT_FALSE(rescued) << "the window did not end by itself";
        EXPECT_EQ(outcome.last_failure, "SetTimer");
        EXPECT_EQ(outcome.failure, c.failure) << "the update ran to its end";
        EXPECT_EQ(outcome.box_found, c.box_text != nullptr);
        if (c.box_text) EXPECT_EQ(outcome.box_text, c.box_text);
    }
}

}  // namespace
