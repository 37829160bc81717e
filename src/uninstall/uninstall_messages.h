#pragma once
// The uninstaller's question and messages, in the program's own message box.
#include <string>

#include "uninstall/uninstall_log.h"
#include "uninstall/uninstall_options.h"

inline constexpr wchar_t uninstall_title[] = L"Valmox 2 Uninstall";

enum class answer { yes, no, not_shown };

// Asks the string's question with Yes and No, No the default.
answer ask(unsigned string_id);
// Shows a message unless the run is quiet, and logs it at level 0 either way; "%s" in the string
// becomes detail.
void tell(const uninstall_options& options, uninstall_log& log, unsigned string_id, const std::wstring& detail = L"");
