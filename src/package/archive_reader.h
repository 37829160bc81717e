#pragma once
// The package archive of a package file on disk, and the small whole-file reader.
#include <string>

#include "log/api_error.h"
#include "package/archive_parse.h"  // extract_file
#include "package/file_index.h"

// Reads the archive of the package file into index once; see load_archive for the rules.
// Open, size, seek and read failures are reported by the file object.
[[nodiscard]] bool load_file_index(const std::wstring& package_path, file_index& index, api_error_cb* cb = nullptr);

// The whole file, at most 16 MiB. Reports nothing.
[[nodiscard]] bool read_whole_file(const std::wstring& path, std::string& out);
