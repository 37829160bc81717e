#pragma once
// Whole-file reading and writing for the build-machine tools. Bytes travel in std::string, as in
// the setup program's own file index.
#include <string>

#include "log/api_error.h"

[[nodiscard]] bool read_file_bytes(const std::string& path, std::string& out, api_error_cb* cb = nullptr);
[[nodiscard]] bool write_file_bytes(const std::string& path, const std::string& data, api_error_cb* cb = nullptr);
