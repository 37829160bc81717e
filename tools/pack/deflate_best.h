#pragma once
// The smallest raw DEFLATE stream (RFC 1951, no zlib or gzip wrapper) that the build machine can
// make: zopfli's exhaustive search and zlib at level 9 are both tried, the shorter stream wins.
#include <string>

#include "log/api_error.h"

struct deflate_options {
    int zopfli_iterations = 15;  // 0 skips zopfli (quick builds during development)
};

[[nodiscard]] bool deflate_best(const std::string& data, const deflate_options& options, std::string& out,
                                api_error_cb* cb = nullptr);
