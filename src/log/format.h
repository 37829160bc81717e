#pragma once
#include <cstdarg>
#include <string>

#include "log/fatal.h"

// printf-style formatting into a string through a 1,024-unit buffer: a result longer than the
// buffer comes out empty (one of exactly 1,024 units comes out whole). The format "%s" copies its
// argument whole, and a narrow format without '%' is returned as it is.
std::string format(const char* format, ...) VX_PRINTF(1, 2);
std::string vformat(const char* format, va_list args);

#if defined(_WIN32)
// The wide twins follow the Windows wide conventions: %s and %ls take a wide string, %hs a
// narrow one.
std::wstring format(const wchar_t* format, ...);
std::wstring vformat(const wchar_t* format, va_list args);
#endif
