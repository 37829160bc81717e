#include "setup/creation_stamp.h"

namespace {

constexpr uint64_t units_per_second = 10000000;
constexpr uint64_t stamp_factor = 0x31417;  // 201751
constexpr uint64_t stamp_offset = 0x27181;  // 160129

}  // namespace

uint64_t creation_stamp(uint64_t filetime)
{
    const uint64_t seconds = filetime / units_per_second;
    const uint64_t below_second = filetime % units_per_second;
    // The product wraps modulo 2^64 by the rules of unsigned arithmetic, as intended.
    return filetime - below_second + (seconds * stamp_factor) % units_per_second + stamp_offset;
}
