#pragma once
// Which files of an update get a fresh creation stamp. No Windows header: tested natively too.
#include <string>

// Beta releases were installed without creation stamps: an update of one stamps every file it
// writes. Every other update leaves the creation times the files had.
bool stamps_every_file(const std::wstring& installed_display_name);
