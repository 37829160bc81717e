#pragma once
// One setup or removal of Valmox 2 at a time on the whole machine. Two runs that install, update
// or remove at once share the install folder, its undo record and the registration: the rollback
// of one that fails would take away what the other one finished. Each run that changes the machine
// holds this lock for its whole job; a second one waits for it a bounded time and then gives up
// without changing anything.
#include "log/api_error.h"
#include "log/logger.h"
#include "platform/handles.h"

// The lock's name, in the Global namespace, so that runs in other sessions (another user's, a
// service's) are held off too; XP without terminal services takes the prefix as well.
inline constexpr wchar_t run_lock_name[] = L"Global\\Valmox2.Setup";
// Long enough for a whole installation, update or removal to end on a busy machine (a hidden
// install takes about a second, an update that waits for running instances half a minute), and
// short enough that an unattended run never hangs a deployment: it then ends with its own code.
inline constexpr unsigned long run_lock_wait_ms = 120000;

class run_lock {
public:
    run_lock() = default;
    run_lock(const run_lock&) = delete;
    run_lock& operator=(const run_lock&) = delete;
    ~run_lock() { release(); }

    // Takes the lock (not held yet), waiting up to run_lock_wait_ms while another run holds it;
    // the wait is logged once when it starts, and a lock whose holder ended without letting go (it
    // was killed) counts as taken. False only when another run held it the whole time. A lock that cannot be
    // made at all is reported and answers true: the run goes on as every run did before the lock.
    [[nodiscard]] bool take(logger& log, api_error_cb* cb = nullptr);
    // Lets go of it; harmless when it is not held. Must run on the thread that took it.
    void release();

private:
    unique_handle mutex_;
};

// The setup's own lock: taken for the whole job, let go of while an elevated copy does the job.
run_lock& setup_run_lock();
