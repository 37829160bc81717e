#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// One binding between a settings key and a variable of the program. The bound variable is not
// owned. The store records the key, line number and value text of the last line it parsed into
// the item, so that a problem report can name them.
class ini_item {
public:
    ini_item() = default;
    ini_item(const ini_item&) = delete;
    ini_item& operator=(const ini_item&) = delete;
    virtual ~ini_item() = default;

    // Converts the value text and assigns it to the variable; false leaves the variable as it was.
    [[nodiscard]] virtual bool parse(std::string_view text) = 0;
    // Index 0 writes the variable as text; any other index answers false. The writer asks for
    // 0, 1, 2, ... until false, so a binding could give several lines; these give one each.
    [[nodiscard]] virtual bool format(uint32_t index, std::string& out) const = 0;

    std::string key;
    uint32_t line = 0;
    std::string value;
    std::string error;  // an explanation parse may leave for the problem report
};
