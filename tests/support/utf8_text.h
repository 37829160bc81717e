/*
 * Converts wide text to UTF-8 in two calls: the first sizes the buffer and the second fills it.
 */
#pragma once
#include <windows.h>

#include <string>

// A wide text as UTF-8, for test messages.
inline std::string utf8_of(const std::wstring& text)
{
    if (text.empty()) return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    // A failed size query, 0, gives an empty string.
    std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size, nullptr, nullptr);
    return bytes;
}
