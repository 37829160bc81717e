#pragma once
#include <cstdint>
#include <string>

// One problem found while parsing a settings text.
struct ini_problem {
    std::string error;  // the binding's explanation; empty for an unknown key
    std::string file;
    uint32_t line = 0;
    std::string key;
    std::string value;  // the value text after unquoting; empty for an unknown key
};

// Receives the problems of a parse; the parse itself goes on with the next line.
class ini_parse_cb {
public:
    virtual ~ini_parse_cb() = default;
    virtual void unrecognized_key(const ini_problem& problem) = 0;
    virtual void invalid_value(const ini_problem& problem) = 0;
};
