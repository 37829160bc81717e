#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "log/api_error.h"
#include "platform/version_number.h"

// The fixed file information of an executable's version resource, pointing into buffer; null on
// failure. Without a path the program's own file is read. Reports "GetFileVersionInfoSize",
// "GetFileVersionInfo" and "VerQueryValue" with the path.
const VS_FIXEDFILEINFO* get_version_info(const wchar_t* path_or_null, std::vector<uint8_t>& buffer,
                                         api_error_cb* cb = nullptr);
// The file version of the version resource.
[[nodiscard]] bool read_file_version(const wchar_t* path_or_null, file_version& version, api_error_cb* cb = nullptr);
// Whether the executable is one of the product's: the "ProductName" of the first language its
// version resource lists is exactly product. Another name, or none, is reported as
// "$CheckProductName" with the path; an unreadable resource as get_version_info reports it.
[[nodiscard]] bool names_product(const wchar_t* path, const wchar_t* product, api_error_cb* cb = nullptr);
