#pragma once
#include "log/api_error.h"
#include "log/logger.h"
#include "log/critical_section.h"
#include "log/ref_counted.h"

// The setup context's one failure callback: remembers the most recent failure and logs each one
// at level 0. Reports from the UI thread and the workers are taken one at a time.
class api_error_logger final : public api_error_cb {
public:
    api_error_logger();

    void on_error(const api_error& record) override;
    // Null means null_logger. Takes its own reference.
    void set_logger(logger* l);
    // A copy of the most recent failure, taken under the lock.
    api_error last() const;

private:
    mutable critical_section lock_;
    ref_ptr<logger> logger_;
    int level_ = 0;
    api_error last_;
};
