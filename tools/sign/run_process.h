#pragma once
// Runs a program from PATH with the given arguments and waits for it; true when it exits with 0.
// Its standard output goes to log_path and is copied to stderr only when it fails, so that a
// successful build step stays quiet.
#include <string>
#include <vector>

#include "log/api_error.h"

[[nodiscard]] bool run_process(const std::vector<std::string>& args, const std::string& log_path,
                               api_error_cb* cb = nullptr);
