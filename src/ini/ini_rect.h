#pragma once
#include <cstdint>

#include "ini/ini_item.h"

// A rectangle in screen coordinates, in the order of a Windows RECT.
struct rect32 {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Binds a rectangle, written as four decimal numbers separated by blanks: "left top right bottom".
class ini_rect final : public ini_item {
public:
    explicit ini_rect(rect32* target);

    [[nodiscard]] bool parse(std::string_view text) override;
    [[nodiscard]] bool format(uint32_t index, std::string& out) const override;

private:
    rect32* target_;
};
