#include "install/install_status.h"

void post_status(status_channel& status, const std::wstring& text, DWORD pause_ms)
{
    const HWND window = status.window.load();
    if (!window)
        return;
    {
        scoped_lock hold(status.lock);
        status.queue.push_back(text);
    }
    // Posted after the lock is left, so that the page never waits on the worker.
    PostMessageW(window, status_notify_message, 0, 0);
    if (pause_ms != 0 && status.paced)
        Sleep(pause_ms);
}

std::deque<std::wstring> take_status(status_channel& status)
{
    scoped_lock hold(status.lock);
    std::deque<std::wstring> texts;
    texts.swap(status.queue);
    return texts;
}
