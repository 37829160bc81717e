#pragma once
#include <string>

// The text of a string-table entry of the program's own resources, read through a buffer of
// 1,024 units (a longer entry is cut to 1,023). A missing or empty entry is a programming error.
std::wstring load_string(unsigned id);
