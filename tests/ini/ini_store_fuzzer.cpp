// Feeds arbitrary bytes to the parse of a store that holds one binding of every kind, among them
// the keys of both settings sets. Whatever the store then writes must read back without a
// problem into a fresh store and be written again unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>

#include "ini/ini_common.h"
#include "ini/ini_rect.h"
#include "ini/ini_store.h"
#include "ini/ini_wstring.h"

namespace {

struct all_kinds {
    std::wstring w1, w2, w3, w4, w5, w6;
    bool b1 = true, b2 = true, b3 = false, b4 = false, b5 = false, b6 = false, b7 = false;
    uint32_t u1 = 0, u2 = 1, u3 = 0, x = 0;
    int32_t i = 0;
    uint16_t h = 0;
    uint64_t q = 0;
    double d = 0;
    std::string s;
    rect32 r;
    ini_store store;

    all_kinds()
    {
        store.bind<ini_wstring>("install.setup_package", &w1);
        store.bind<ini_common>("install.as_admin", &b1, ini_bool);
        store.bind<ini_wstring>("install.path", &w2);
        store.bind<ini_wstring>("install.group", &w3);
        store.bind<ini_common>("install.uninstaller", &b2, ini_bool);
        store.bind<ini_common>("install.launch_app", &b3, ini_bool);
        store.bind<ini_common>("install.launch_app_as_admin", &b4, ini_bool);
        store.bind<ini_common>("install.exe_bitness", &u1, ini_uint32);
        store.bind<ini_wstring>("install.app_template", &w4);
        store.bind<ini_common>("install.eula_accepted", &b5, ini_bool);
        store.bind<ini_common>("ui.mode", &u2, ini_uint32);
        store.bind<ini_common>("ui.console", &b6, ini_bool);
        store.bind<ini_rect>("ui.rect", &r);
        store.bind<ini_wstring>("update.setup_package", &w5);
        store.bind<ini_wstring>("update.this_exe", &w6);
        store.bind<ini_common>("update.as_admin", &b7, ini_bool);
        store.bind<ini_common>("update.exe_bitness", &u3, ini_uint32);
        store.bind<ini_common>("i", &i, ini_int32);
        store.bind<ini_common>("h", &h, ini_uint16);
        store.bind<ini_common>("q", &q, ini_uint64);
        store.bind<ini_common>("d", &d, ini_double);
        store.bind<ini_common>("s", &s, ini_string);
        auto hex = std::make_unique<ini_common>(&x, ini_uint32);
        hex->base = ini_base_hex;
        store.add("x", std::move(hex));
    }
};

// A problem must name a key; reading back the store's own text must find none at all.
struct checking_cb final : ini_parse_cb {
    bool strict = false;
    void unrecognized_key(const ini_problem& p) override { check(p); }
    void invalid_value(const ini_problem& p) override { check(p); }
    void check(const ini_problem& p)
    {
        if (strict || p.key.empty() || p.line == 0 || p.file != "fuzz.ini") {
            std::fprintf(stderr, "unexpected problem: key [%s] line %u value [%s]\n", p.key.c_str(),
                         static_cast<unsigned>(p.line), p.value.c_str());
            std::abort();
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    all_kinds a;
    checking_cb cb;
    a.store.parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.ini", &cb);

    // Every value came from a line of its own through a decoder that takes no overlong form, so
    // none holds a line break: whatever was read can be written.
    std::string first;
    if (!a.store.write(first)) {
        std::fprintf(stderr, "what was read cannot be written\n");
        std::abort();
    }

    all_kinds b;
    checking_cb strict;
    strict.strict = true;
    b.store.parse(first, "fuzz.ini", &strict);
    std::string second;
    if (!b.store.write(second) || second != first) {
        std::fprintf(stderr, "written text does not read back unchanged\n");
        std::abort();
    }
    return 0;
}
