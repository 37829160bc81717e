#pragma once
// The undo record "uninstall.dat": every directory, file and registry key the setup created, one
// per line ("d: ", "f: ", "k: ", "K: " and the path), grouped in that order and in creation order
// within each group. The uninstaller removes what it lists; an update reads it back, adds to it
// and writes it again.
#include <string>
#include <string_view>

#include "setup/undo_lists.h"

// The record's text; the caller writes it as UTF-8 (to_utf8), with LF line ends.
std::wstring build_undo_record(const undo_lists& lists);

// Replaces the four lists with the record's lines. A line is trimmed of blanks and control
// characters at both ends and counts only when it holds at least four bytes with ": " as its
// second and third; other lines are skipped silently. A path that is not valid UTF-8 is read as
// an empty entry, so the line count of each group is kept.
void parse_undo_record(std::string_view record, undo_lists& lists);
