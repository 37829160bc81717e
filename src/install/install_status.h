#pragma once
// The short status texts the install procedure hands to the progress page: queued under a lock,
// announced by a posted message, paced by a pause so that each line can be read.
#include <windows.h>

#include <atomic>
#include <deque>
#include <string>

#include "log/critical_section.h"

// Posted to the page after each text (no parameters).
constexpr UINT status_notify_message = WM_USER + 18;
// Posted to the page once the procedure has ended, so that the page need not wait for its next
// look at the worker to move on.
constexpr UINT status_done_message = WM_USER + 19;

struct status_channel {
    std::deque<std::wstring>& queue;
    critical_section lock;
    // No window: nobody listens, and nothing is queued. The page may arrive while the procedure
    // already runs.
    std::atomic<HWND> window{nullptr};
    bool paced = true;      // false: the pauses are skipped (nobody reads them)

    explicit status_channel(std::deque<std::wstring>& texts) : queue(texts) {}
    status_channel(const status_channel&) = delete;
    status_channel& operator=(const status_channel&) = delete;
};

// Appends the text and notifies the window, then pauses (when paced). Without a window nothing
// happens at all.
void post_status(status_channel& status, const std::wstring& text, DWORD pause_ms);

// Takes every queued text, in order (the page's side).
std::deque<std::wstring> take_status(status_channel& status);
