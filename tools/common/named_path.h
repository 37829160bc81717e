#pragma once
// The NAME=PATH arguments of the build-machine tools: an archive entry name and the file that
// holds its bytes.
#include <string>
#include <vector>

#include "log/api_error.h"

struct named_path {
    std::string name;
    std::string path;
};

// Splits argument at its first '=', so that a path may hold '=' itself but a name never does.
// Without any '=' the argument is reported as "$Argument". The name is not checked here: which
// names an archive can hold is the archive builder's rule.
[[nodiscard]] bool parse_named_path(const char* argument, named_path& out, api_error_cb* cb = nullptr);

// parse_named_path over argv[first] to argv[argc - 1], appended to out in order.
[[nodiscard]] bool parse_named_paths(int argc, char** argv, int first, std::vector<named_path>& out,
                                     api_error_cb* cb = nullptr);
