#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Text is UTF-16 inside the program (std::wstring holds UTF-16 code units on every host) and
// UTF-8 in logs, settings files and the undo record.

constexpr size_t whole_text = static_cast<size_t>(-1);

// Encodes a surrogate pair as the one four-byte sequence of its code point, and a surrogate
// without its partner as U+FFFD, so that from_utf8 reads back every well-formed text unchanged.
// Cannot fail.
std::string to_utf8(const wchar_t* text, size_t length = whole_text);
std::string to_utf8(const std::wstring& text);

// False, with an empty output, for anything but well-formed UTF-8: a cut-off sequence, a stray
// continuation byte, an overlong form, an encoded surrogate, a value above U+10FFFF, or a five-
// or six-byte form.
bool from_utf8(const char* text, size_t length, std::wstring& out);
bool from_utf8(std::string_view text, std::wstring& out);
