#pragma once
// GoogleTest's thread notification needs std::mutex, which the win32 thread model of the
// cross compiler does not have. GoogleTest only uses it for its own thread tests; this
// replacement waits on an atomic flag instead.
#if defined(_WIN32)
#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
public:
    Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;
    void Notify() { notified_.store(true); }
    void WaitForNotification()
    {
        while (!notified_.load()) {
        }
    }

private:
    std::atomic<bool> notified_{false};
};

}  // namespace internal
}  // namespace testing
#endif
