#pragma once
#include <string>

#include "log/logger.h"

// Collects every line (prefix and message) in memory, for tests that check what was logged.
class capture_logger final : public memory_logger {
public:
    bool contains(const std::string& part) const { return text.find(part) != std::string::npos; }
    size_t count(const std::string& part) const
    {
        size_t found = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++found;
        return found;
    }
};
