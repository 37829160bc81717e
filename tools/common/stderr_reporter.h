#pragma once
// The failure callback of the build-machine tools: every report becomes one line on stderr,
// prefixed with the tool's name, so that a failed build step says what went wrong.
#include "log/api_error.h"

class stderr_reporter : public api_error_cb {
public:
    explicit stderr_reporter(const char* tool) : tool_(tool) {}
    void on_error(const api_error& record) override;

private:
    const char* tool_;
};
