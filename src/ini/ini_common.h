#pragma once
#include <cstdint>
#include <string>

#include "ini/ini_item.h"

// Variable types of an ini_common binding.
enum ini_kind : uint32_t {
    ini_bool = 1,    // "0" or "1"
    ini_int32 = 2,   // signed decimal
    ini_uint16 = 3,  // decimal or hexadecimal, see ini_base
    ini_uint32 = 4,
    ini_uint64 = 5,
    ini_double = 6,  // decimal with optional fraction and exponent
    ini_string = 7,  // narrow text, unchanged
};

// How kinds 3 to 5 read and write their numbers. Every parse sets 2 or 3 from the value's prefix
// unless the base is 1, so a value keeps the form it was given in.
enum ini_base : uint32_t {
    ini_base_initial = 0,     // decimal
    ini_base_hex = 1,         // hexadecimal without prefix, in both directions
    ini_base_decimal = 2,
    ini_base_hex_prefix = 3,  // hexadecimal with "0x"
};

constexpr uint32_t ini_kind_of(bool*) { return ini_bool; }
constexpr uint32_t ini_kind_of(int32_t*) { return ini_int32; }
constexpr uint32_t ini_kind_of(uint16_t*) { return ini_uint16; }
constexpr uint32_t ini_kind_of(uint32_t*) { return ini_uint32; }
constexpr uint32_t ini_kind_of(uint64_t*) { return ini_uint64; }
constexpr uint32_t ini_kind_of(double*) { return ini_double; }
constexpr uint32_t ini_kind_of(std::string*) { return ini_string; }

// Binds a variable of one of the seven kinds. The kind named at construction must be the one of
// the variable's type; a mismatch or a kind outside 1 to 7 aborts.
class ini_common final : public ini_item {
public:
    template <class T>
    ini_common(T* target, uint32_t kind) : ini_common(static_cast<void*>(target), kind, ini_kind_of(target))
    {
    }

    [[nodiscard]] bool parse(std::string_view text) override;
    [[nodiscard]] bool format(uint32_t index, std::string& out) const override;

    uint32_t kind() const { return kind_; }

    uint32_t base = ini_base_initial;  // only kinds 3 to 5 may change it

private:
    ini_common(void* target, uint32_t kind, uint32_t kind_of_target);
    void check_base() const;
    [[nodiscard]] bool parse_unsigned(std::string_view text, uint64_t max, uint64_t& out);
    std::string format_unsigned(uint64_t number, unsigned width) const;
    [[nodiscard]] bool parse_number(std::string_view text);

    void* target_;
    uint32_t kind_;
};
