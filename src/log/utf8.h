#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Text is UTF-16 inside the program (std::wstring holds UTF-16 code units on every host) and
// UTF-8 in logs, settings files and the undo record.

constexpr size_t whole_text = static_cast<size_t>(-1);

// Encodes each UTF-16 unit on its own, so a surrogate pair becomes two three-byte sequences;
// from_utf8 reads that form back unchanged. Cannot fail.
std::string to_utf8(const wchar_t* text, size_t length = whole_text);
std::string to_utf8(const std::wstring& text);

// False, with an empty output, for a malformed or cut-off sequence or a value above U+10FFFF.
// Overlong forms are accepted.
bool from_utf8(const char* text, size_t length, std::wstring& out);
bool from_utf8(std::string_view text, std::wstring& out);
