#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ini/ini_common.h"
#include "ini/ini_parse_cb.h"
#include "ini/ini_rect.h"
#include "ini/ini_store.h"
#include "ini/ini_wstring.h"

// One variable of every binding kind, with defaults that differ from what an empty or zero
// value would give, so that "left unchanged" shows.
struct ini_fixture {
    bool b = true;
    int32_t i = -7;
    uint16_t h = 7;
    uint32_t u = 7;
    uint64_t q = 7;
    double d = 0.25;
    std::string s = "text";
    std::wstring w = L"wide";
    rect32 r{1, 2, 3, 4};
    uint32_t x = 7;  // read and written as hexadecimal without prefix
    ini_store store;

    ini_fixture()
    {
        store.bind<ini_common>("b", &b, ini_bool);
        store.bind<ini_common>("i", &i, ini_int32);
        store.bind<ini_common>("h", &h, ini_uint16);
        store.bind<ini_common>("u", &u, ini_uint32);
        store.bind<ini_common>("q", &q, ini_uint64);
        store.bind<ini_common>("d", &d, ini_double);
        store.bind<ini_common>("s", &s, ini_string);
        store.bind<ini_wstring>("w", &w);
        store.bind<ini_rect>("r", &r);
        auto hex = std::make_unique<ini_common>(&x, ini_uint32);
        hex->base = ini_base_hex;
        store.add("x", std::move(hex));
    }
};

// Keeps every problem a parse reports.
struct recording_cb final : ini_parse_cb {
    struct entry {
        bool unknown;
        ini_problem problem;
    };
    std::vector<entry> entries;
    void unrecognized_key(const ini_problem& p) override { entries.push_back({true, p}); }
    void invalid_value(const ini_problem& p) override { entries.push_back({false, p}); }
};

// The value text that the store writes for key (between the key column and the line end), or
// "<missing>" when no line holds the key.
inline std::string written_value(const ini_store& store, const std::string& key)
{
    std::string text;
    if (!store.write(text))
        return "<write failed>";
    const std::string start = "\r\n" + key + ' ';
    const size_t at = text.find(start);
    if (at == std::string::npos)
        return "<missing>";
    const size_t value_at = at + 2 + (key.size() < 50 ? 51 : key.size() + 1);
    return text.substr(value_at, text.find("\r\n", value_at) - value_at);
}
