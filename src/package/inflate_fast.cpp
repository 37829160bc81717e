#include "package/inflate_fast.h"

#include <cstring>

#include "package/raw_inflate.h"

using namespace inflate_entry;

int inflate_fast(inflate_cursor& at, inflate_table literals, inflate_table distances)
{
    uint8_t* const out_start = at.out_start;
    uint8_t* out = at.out;
    uint8_t* const out_last = at.out_stop;
    uint8_t* const copy_end = at.out_end - 8;
    const uint8_t* in = at.in;
    const uint8_t* const in_last = at.in_end - inflate_fast_in_margin;
    const uint32_t* const literal_table = literals.entries;
    const uint32_t* const distance_table = distances.entries;
    const inflate_bits literal_mask = (inflate_bits{1} << literals.bits) - 1;
    const inflate_bits distance_mask = (inflate_bits{1} << distances.bits) - 1;
    inflate_bits bits = at.bits;
    unsigned count = at.count;
    int result = 0;

    // After a refill the buffer holds at least word_bits - 8 bits. 24 are enough for a length code
    // with its extra bits (11 + 5 at most) or for a distance code with its extra bits (8 + 13 at
    // most); 56 for a literal and a whole match after it.
    auto refill = [&]() __attribute__((always_inline)) {
        inflate_bits word;
        std::memcpy(&word, in, sizeof word);
        bits |= word << count;
        in += (count ^ (inflate_word_bits - 1)) >> 3;  // whole bytes that fit above the count
        count |= inflate_word_bits - 8;
    };
    do {
        refill();
        uint32_t entry = literal_table[bits & literal_mask];
        if ((entry & kind_mask) == 0) {
            bits >>= drop(entry);
            count -= drop(entry);
            *out++ = static_cast<uint8_t>(value(entry));
            // Literals come in runs: a second one without a refill when its code is in the buffer
            // (always so with a 64-bit buffer, which then also holds a whole match).
            entry = literal_table[bits & literal_mask];
            if (inflate_word_bits < 64 || (entry & kind_mask) == 0) {
                if ((entry & kind_mask) != 0 || drop(entry) > count)
                    continue;
                bits >>= drop(entry);
                count -= drop(entry);
                *out++ = static_cast<uint8_t>(value(entry));
                continue;
            }
        }
        if ((entry & is_length) == 0)
            break;
        bits >>= drop(entry);
        count -= drop(entry);
        unsigned length = value(entry);
        unsigned n = extra(entry);
        if (n != 0) {  // rare: the common lengths have their extra bits folded into the entry
            length += static_cast<unsigned>(bits & ((inflate_bits{1} << n) - 1));
            bits >>= n;
            count -= n;
        }

        if (inflate_word_bits < 64)
            refill();
        entry = distance_table[bits & distance_mask];
        if (entry & not_here) {
            result = static_cast<int>(length);
            break;
        }
        bits >>= drop(entry);
        count -= drop(entry);
        n = extra(entry);
        const size_t distance = value(entry) + static_cast<size_t>(bits & ((inflate_bits{1} << n) - 1));
        bits >>= n;
        count -= n;
        if (distance > static_cast<size_t>(out - out_start)) {
            result = inflate_distance_too_far;
            break;
        }

        uint8_t* dst = out;
        const uint8_t* src = out - distance;
        if (out + length > copy_end) {
            // Near the end of the output: no overrun, and the match may not fit at all.
            if (length > static_cast<size_t>(at.out_end - out)) {
                result = inflate_output_full;
                break;
            }
            for (out += length; dst != out; ++dst)
                *dst = *(dst - distance);
            continue;
        }
        out += length;

        // Eight bytes at a time, each read from bytes already written. A distance below 8 first
        // writes eight bytes one by one; from there on the pattern also repeats at a multiple of
        // the distance that is at least 8, and the same eight-byte steps go on with that.
        static constexpr uint8_t widened[8] = {0, 8, 8, 9, 8, 10, 12, 14};
        if (distance < 8) {
            for (unsigned i = 0; i < 8; ++i)
                dst[i] = src[i];
            src = dst + 8 - widened[distance];
            dst += 8;
        }
        // Most matches are short: the first two steps need no test.
        std::memcpy(dst, src, 8);
        std::memcpy(dst + 8, src + 8, 8);
        for (dst += 16, src += 16; dst < out; dst += 8, src += 8)
            std::memcpy(dst, src, 8);
    } while (out <= out_last && in <= in_last);

    at.out = out;
    at.in = in;
    at.bits = bits;
    at.count = count;
    return result;
}
