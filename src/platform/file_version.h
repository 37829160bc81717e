#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "log/api_error.h"

// The fixed file information of an executable's version resource, pointing into buffer; null on
// failure. Without a path the program's own file is read. Reports "GetFileVersionInfoSize",
// "GetFileVersionInfo" and "VerQueryValue" with the path.
const VS_FIXEDFILEINFO* get_version_info(const wchar_t* path_or_null, std::vector<uint8_t>& buffer,
                                         api_error_cb* cb = nullptr);
// The file version as major, minor, build, revision.
[[nodiscard]] bool read_file_version(const wchar_t* path_or_null, uint32_t (&version)[4], api_error_cb* cb = nullptr);
// "1.81.23.0".
std::string version_text(const uint32_t (&version)[4]);
