#pragma once
#include <string>

#include "log/api_error.h"

// The path of a shell folder (a CSIDL value such as 2, 23, 28 or 40), without a trailing
// backslash. Reports "SHGetSpecialFolderPath" with the folder id, or "$CheckSpecialFolderPath"
// when the shell answers an empty path.
[[nodiscard]] bool get_special_folder(int csidl, std::wstring& path, api_error_cb* cb = nullptr);
