#pragma once
// The shortcuts of releases before "Valmox 2" were called "Valmox.lnk"; an update gives the ones
// it recorded their new name. The matching rule needs no Windows header and is tested natively.
#include <string>

// Wildcard match of the whole text: '*' matches any run of units (backslashes included), '?' any
// one unit, everything else itself.
bool wildcard_match(const std::wstring& text, const std::wstring& pattern);

// The pattern of an old shortcut in a folder one level (or more) below the programs folder:
// "<programs>\*\valmox.lnk", in lower case.
std::wstring old_shortcut_pattern(const std::wstring& programs_folder);

// Whether a recorded path is an old shortcut under that pattern (compared in lower case).
bool is_old_shortcut(const std::wstring& path, const std::wstring& pattern);

// "...\Valmox.lnk" -> "...\Valmox 2.lnk": the last four units replaced by " 2.lnk".
std::wstring renamed_shortcut(const std::wstring& path);
