#pragma once
#include <string>

// Quotes one command-line argument for the usual parsing rules (CommandLineToArgvW, the C run
// time): a non-empty text with a blank or a tab and no double quote is put in double quotes, with
// its trailing backslashes doubled so that they do not escape the closing quote. Every other text
// is returned unchanged: a text that already holds a double quote is taken as quoted by its author.
std::wstring quote_arg(const std::wstring& text);
