#pragma once
#include <cstdio>
#include <string>

#include "log/logger.h"

// Collects every line (prefix and message) in memory, for tests that check what was logged.
class capture_logger final : public logger {
public:
    void vwrite(std::string& prefix, const char* format, va_list args) override
    {
        char buffer[4096];
        int n = vsnprintf(buffer, sizeof buffer, format, args);
        text += prefix;
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
    }
    bool contains(const std::string& part) const { return text.find(part) != std::string::npos; }
    size_t count(const std::string& part) const
    {
        size_t found = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++found;
        return found;
    }

    std::string text;
};
