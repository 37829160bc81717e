#pragma once
#include <string>

#include "ini/ini_item.h"

// Binds a UTF-16 string; the settings text carries it as UTF-8.
class ini_wstring final : public ini_item {
public:
    explicit ini_wstring(std::wstring* target);

    // False for text that is not UTF-8, so a damaged value is reported instead of silently
    // becoming an empty path.
    [[nodiscard]] bool parse(std::string_view text) override;
    [[nodiscard]] bool format(uint32_t index, std::string& out) const override;

private:
    std::wstring* target_;
};
