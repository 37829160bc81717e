#pragma once
#include <windows.h>

#include <string>

#include "toolkit/message_flags.h"

// Shows `text` in the program's message box, titled with the application title and owned by the
// thread's active window, and returns the answer. `option`, when given, is in and out: its bits
// 12-15 are merged into the flags, and on return it holds the remember option when the box was
// ticked, else 0. With `timeout_ms` the box gives its default answer itself when nobody has
// answered that long (a run that nobody watches). Only one box may be open at a time.
int message_box(const std::wstring& text, unsigned flags, unsigned* option = nullptr, unsigned timeout_ms = 0);
// The same with the text of string resource `string_id`.
int message_box_string(UINT string_id, unsigned flags);
