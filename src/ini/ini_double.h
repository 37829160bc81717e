#pragma once
#include <string>
#include <string_view>

// Reads a finite number in decimal notation: optional sign, digits with an optional fraction,
// optional exponent. Infinity, NaN and hexadecimal forms, which only some C runtimes accept, are
// refused so that every host reads the same texts.
[[nodiscard]] bool parse_ini_double(std::string_view text, double& out);
// Six digits after the point, as printf's "%f".
std::string format_ini_double(double value);
