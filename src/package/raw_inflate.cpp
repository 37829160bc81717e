#include "package/raw_inflate.h"

#include <cstring>

#include "package/inflate_fast.h"

// Huffman codes are kept in canonical form (symbol counts per length and the symbols in code
// order) and as a table indexed by the next table_bits input bits. A table entry tells what a code
// of up to table_bits bits stands for: a literal byte, a length or a distance with its base, and
// when the code and its extra bits fit in the table together, the exact value with those extra
// bits folded in. Longer codes and bit patterns no code matches go through the bit-by-bit
// canonical walk, so the result codes and the consumed-byte counts are the same as if every code
// were read one bit at a time.
//
// The bulk of a block is decoded by the fast loop (inflate_fast.cpp), which runs only while the
// longest match fits in the output and a whole word can be loaded at every refill; it leaves
// everything unusual - the end of the block, invalid or long codes, the last bytes of either
// buffer - to the careful path here, which checks every step.

namespace {

constexpr unsigned max_bits = 15;
constexpr unsigned max_literal_codes = 286;
constexpr unsigned max_distance_codes = 30;
constexpr unsigned fixed_literal_codes = 288;
constexpr unsigned fixed_distance_codes = 30;
constexpr unsigned code_length_codes = 19;

constexpr unsigned literal_table_bits = inflate_literal_table_bits;
constexpr unsigned distance_table_bits = inflate_distance_table_bits;
constexpr unsigned code_length_table_bits = 7;

// Not a result code: the input ended inside a code. Mapped to inflate_input_short.
constexpr int ran_out = -100;
// Not a result code: the careful path decoded a literal or a match and the block goes on.
constexpr int more = 100;

constexpr uint8_t code_length_order[code_length_codes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

using bit_word = inflate_bits;
constexpr unsigned word_bits = inflate_word_bits;
using namespace inflate_entry;

namespace code_use {
enum : uint8_t { literals, distances, code_lengths };
}

// What a symbol stands for, before its code length is known (bits 0-4 still 0). The bases and
// extra bits of lengths and distances follow RFC 1951's tables: each extra-bit count after the
// first few serves four length symbols or two distance symbols, every base the previous one plus
// the range of its extra bits.
uint32_t symbol_entry(unsigned use, unsigned s)
{
    if (use == code_use::code_lengths)
        return s << 16;
    unsigned extra = 0, base = 0;
    if (use == code_use::distances) {
        if (s < 4) {
            base = s + 1;
        } else {
            extra = s / 2 - 1;
            base = ((2 + (s & 1)) << extra) + 1;
        }
        return extra << 5 | base << 16;
    }
    if (s < 256)
        return s << 16;
    if (s == 256)
        return is_end;
    s -= 257;
    if (s >= 29)
        return is_bad;
    if (s < 8) {
        base = s + 3;
    } else if (s < 28) {
        extra = s / 4 - 1;
        base = ((4 + (s & 3)) << extra) + 3;
    } else {
        base = 258;
    }
    return is_length | extra << 5 | base << 16;
}

void setup_code(huffman_code& code, uint32_t* table, unsigned bits, uint8_t use)
{
    code.table = table;
    code.table_bits = bits;
    code.use = use;
}

constexpr unsigned reverse_bits(unsigned code, unsigned length)
{
    unsigned reversed = 0;
    for (unsigned i = 0; i < length; ++i) {
        reversed = (reversed << 1) | (code & 1);
        code >>= 1;
    }
    return reversed;
}

// Builds the code from per-symbol lengths (0 = unused). Answers below 0 for an over-subscribed
// code, 0 for a complete one, above 0 for an incomplete one (including a code with no symbols).
int build_code(huffman_code& code, const uint8_t* lengths, unsigned n)
{
    for (auto& c : code.count)
        c = 0;
    for (unsigned s = 0; s < n; ++s)
        ++code.count[lengths[s]];
    int left = 1;
    for (unsigned len = 1; len <= max_bits; ++len) {
        left = left * 2 - code.count[len];
        if (left < 0)
            return left;
    }
    uint16_t offset[max_bits + 2] = {};
    for (unsigned len = 1; len <= max_bits; ++len)
        offset[len + 1] = static_cast<uint16_t>(offset[len] + code.count[len]);
    for (unsigned s = 0; s < n; ++s)
        if (lengths[s] != 0)
            code.symbol[offset[lengths[s]]++] = static_cast<uint16_t>(s);

    // A table no wider than the longest code: a small block's codes are short, and every slot
    // costs a store.
    unsigned longest = max_bits;
    while (longest > 1 && code.count[longest] == 0)
        --longest;
    if (code.table_bits > longest)
        code.table_bits = longest;

    // The table grows from one slot by doubling: each copy repeats the entries of the shorter
    // codes for the next bit, then the codes of the new length take their one slot each. A code
    // with extra bits to fold in owns every slot below its own bits; those are written at the end.
    struct folded_code {
        uint32_t entry;
        uint16_t slot;
        uint16_t len, mask;
    } folded[max_distance_codes];
    unsigned folds = 0;
    code.table[0] = not_here;
    unsigned next = 0, index = 0;
    for (unsigned len = 1; len <= code.table_bits; ++len, next <<= 1) {
        std::memcpy(code.table + (1u << (len - 1)), code.table, sizeof(uint32_t) << (len - 1));
        for (unsigned i = 0; i < code.count[len]; ++i, ++next) {
            const uint32_t entry = symbol_entry(code.use, code.symbol[index++]);
            const unsigned bits = extra(entry);
            const unsigned slot = reverse_bits(next, len);
            if (bits == 0 || len + bits > code.table_bits) {
                code.table[slot] = entry | len;
            } else {
                folded[folds++] = {(entry & ~(15u << 5)) | (len + bits), static_cast<uint16_t>(slot),
                                   static_cast<uint16_t>(len), static_cast<uint16_t>((1u << bits) - 1)};
            }
        }
    }
    // With folded extra bits, the slot's bits after the code are their value.
    for (unsigned f = 0; f < folds; ++f) {
        const folded_code& c = folded[f];
        for (unsigned slot = c.slot; slot < (1u << code.table_bits); slot += 1u << c.len)
            code.table[slot] = c.entry + (((slot >> c.len) & c.mask) << 16);
    }
    return left;
}

void build_fixed_codes(huffman_code& literals, huffman_code& distances)
{
    literals.table_bits = literal_table_bits;
    distances.table_bits = distance_table_bits;
    uint8_t lengths[fixed_literal_codes];
    for (unsigned s = 0; s < fixed_literal_codes; ++s)
        lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    build_code(literals, lengths, fixed_literal_codes);
    for (unsigned s = 0; s < fixed_distance_codes; ++s)
        lengths[s] = 5;
    build_code(distances, lengths, fixed_distance_codes);
}

}  // namespace

inflate_stream::inflate_stream()
{
    setup_code(literals_, literal_table_, literal_table_bits, code_use::literals);
    setup_code(distances_, distance_table_, distance_table_bits, code_use::distances);
}

// Loads whole input bytes until the buffer holds more than word_bits - 8 bits or the input
// ends. Bits above the count may already hold the following input bits; they are re-ORed
// with the same values, so the buffer stays consistent.
void inflate_stream::refill()
{
    if (input_left() >= sizeof(bit_word)) {
        bit_word word;
        std::memcpy(&word, at.in, sizeof word);
        at.bits |= word << at.count;
        at.in += (word_bits - 1 - at.count) >> 3;
        at.count |= word_bits - 8;
        return;
    }
    while (at.count <= word_bits - 8 && at.in != at.in_end) {
        at.bits |= static_cast<bit_word>(*at.in++) << at.count;
        at.count += 8;
    }
}

bool inflate_stream::have(unsigned n)
{
    if (at.count < n)
        refill();
    return at.count >= n;
}

unsigned inflate_stream::take(unsigned n)
{
    const unsigned value = static_cast<unsigned>(at.bits & ((bit_word{1} << n) - 1));
    at.bits >>= n;
    at.count -= n;
    return value;
}

// Reads one code: entry becomes what it stands for, its folded extra bits (if any) read as well.
// Answers 0, ran_out or inflate_bad_symbol.
int inflate_stream::decode(const huffman_code& code, uint32_t& entry)
{
    if (at.count < max_bits)
        refill();
    entry = code.table[at.bits & ((bit_word{1} << code.table_bits) - 1)];
    if ((entry & not_here) == 0) {
        // Fewer bits than the entry needs only when the input has ended: the code or its extra
        // bits are cut off either way.
        if (drop(entry) > at.count)
            return ran_out;
        at.bits >>= drop(entry);
        at.count -= drop(entry);
        return 0;
    }
    const int symbol = walk(code);
    if (symbol < 0)
        return symbol;
    entry = symbol_entry(code.use, static_cast<unsigned>(symbol));
    return 0;
}

// One bit at a time, shortest codes first. The buffer already holds every bit the input has
// left (at least 15 otherwise), so running short here means the input really ended.
int inflate_stream::walk(const huffman_code& code)
{
    int value = 0, first = 0, index = 0;
    bit_word bits = at.bits;
    for (unsigned len = 1; len <= max_bits; ++len) {
        if (len > at.count)
            return ran_out;
        value |= static_cast<int>(bits & 1);
        bits >>= 1;
        const int count = code.count[len];
        if (value - first < count) {
            take(len);
            return code.symbol[index + value - first];
        }
        index += count;
        first = (first + count) << 1;
        value <<= 1;
    }
    take(max_bits);
    return inflate_bad_symbol;
}

// The entry's value plus the extra bits still to read; false when the input ends first.
bool inflate_stream::add_extra(uint32_t entry, unsigned& result)
{
    const unsigned n = extra(entry);
    if (!have(n))
        return false;
    result = value(entry) + take(n);
    return true;
}

// Whether the block fits is known from its length and what the whole stream has left, whatever
// part of it the buffers hold now.
int inflate_stream::stored_header()
{
    // The rest of the current byte is padding; whole bytes still in the buffer go back to the input.
    take(at.count & 7);
    at.in -= at.count >> 3;
    at.bits = 0;
    at.count = 0;
    if (input_left() < 4)
        return inflate_input_short;
    const unsigned len = at.in[0] | (unsigned{at.in[1]} << 8);
    const unsigned nlen = at.in[2] | (unsigned{at.in[3]} << 8);
    at.in += 4;
    if (len != (~nlen & 0xFFFF))
        return inflate_bad_stored_length;
    if (input_left() + input_after < len)
        return inflate_input_short;
    if (room() + room_after < len)
        return inflate_output_full;
    stored_left_ = len;
    mode_ = in_stored;
    return stored();
}

int inflate_stream::stored()
{
    size_t n = stored_left_;
    if (n > input_left())
        n = input_left();
    if (n > room())
        n = room();
    if (n != 0)
        std::memcpy(at.out, at.in, n);
    at.in += n;
    at.out += n;
    stored_left_ -= static_cast<uint32_t>(n);
    return stored_left_ == 0 ? inflate_ok : inflate_paused;
}

int inflate_stream::careful_symbol()
{
    uint32_t entry = 0;
    const int symbol = decode(literals_, entry);
    if (symbol != 0)
        return symbol == ran_out ? inflate_input_short : symbol;
    if ((entry & kind_mask) == 0) {
        if (at.out == at.out_end)
            return inflate_output_full;
        *at.out++ = static_cast<uint8_t>(value(entry));
        return more;
    }
    if (entry & is_end)
        return inflate_ok;
    if (entry & is_bad)
        return inflate_bad_symbol;
    unsigned length = 0;
    if (!add_extra(entry, length))
        return inflate_input_short;
    return careful_match(length);
}

// Same bytes as a byte-by-byte copy: an overlapping match repeats its pattern. The window holds
// every byte written or the last inflate_history of them, so a distance beyond it is beyond the
// start of the output.
int inflate_stream::careful_match(unsigned length)
{
    uint32_t entry = 0;
    const int symbol = decode(distances_, entry);
    if (symbol != 0)
        return symbol == ran_out ? inflate_input_short : symbol;
    unsigned distance = 0;
    if (!add_extra(entry, distance))
        return inflate_input_short;
    if (distance > static_cast<size_t>(at.out - at.out_start))
        return inflate_distance_too_far;
    if (room() < length)
        return inflate_output_full;
    for (uint8_t* end = at.out + length; at.out != end; ++at.out)
        *at.out = *(at.out - distance);
    return more;
}

// Pauses come only before a symbol, where going on later decodes exactly what going on now would.
int inflate_stream::compressed()
{
    for (;;) {
        if (must_pause())
            return inflate_paused;
        int result = 0;
        if (room() >= inflate_fast_out_margin && input_left() >= inflate_fast_in_margin) {
            at.out_stop = at.out_end - (room_after != 0 ? inflate_stream_room : inflate_fast_out_margin);
            result = inflate_fast(at, {literals_.table, literals_.table_bits}, {distances_.table, distances_.table_bits});
            if (result < 0 || result == inflate_output_full)
                return result;
            if (result == 0 && must_pause())
                return inflate_paused;
        }
        result = result > 0 ? careful_match(static_cast<unsigned>(result)) : careful_symbol();
        if (result != more)
            return result;
    }
}

int inflate_stream::dynamic()
{
    if (!have(14))
        return inflate_input_short;
    const unsigned nlen = take(5) + 257;
    const unsigned ndist = take(5) + 1;
    const unsigned ncode = take(4) + 4;
    if (nlen > max_literal_codes || ndist > max_distance_codes)
        return inflate_too_many_codes;

    uint8_t lengths[max_literal_codes + max_distance_codes] = {};
    for (unsigned i = 0; i < ncode; ++i) {
        if (!have(3))
            return inflate_input_short;
        lengths[code_length_order[i]] = static_cast<uint8_t>(take(3));
    }
    uint32_t length_table[1u << code_length_table_bits];
    huffman_code lencode;
    setup_code(lencode, length_table, code_length_table_bits, code_use::code_lengths);
    if (build_code(lencode, lengths, code_length_codes) != 0)
        return inflate_bad_code_lengths;

    const unsigned total = nlen + ndist;
    unsigned index = 0;
    while (index < total) {
        uint32_t entry = 0;
        const int decoded = decode(lencode, entry);
        if (decoded != 0)
            return decoded == ran_out ? inflate_input_short : decoded;
        const unsigned symbol = value(entry);
        if (symbol < 16) {
            lengths[index++] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint8_t repeated = 0;
        unsigned times = 0;
        if (symbol == 16) {
            if (index == 0)
                return inflate_repeat_first;
            repeated = lengths[index - 1];
            if (!have(2))
                return inflate_input_short;
            times = 3 + take(2);
        } else if (symbol == 17) {
            if (!have(3))
                return inflate_input_short;
            times = 3 + take(3);
        } else {
            if (!have(7))
                return inflate_input_short;
            times = 11 + take(7);
        }
        if (index + times > total)
            return inflate_repeat_overrun;
        while (times-- != 0)
            lengths[index++] = repeated;
    }

    literals_.table_bits = literal_table_bits;
    int left = build_code(literals_, lengths, nlen);
    if (left < 0 || (left > 0 && nlen - literals_.count[0] > 1))
        return inflate_bad_literal_code;
    distances_.table_bits = distance_table_bits;
    left = build_code(distances_, lengths + nlen, ndist);
    if (left < 0 || (left > 0 && ndist - distances_.count[0] > 1))
        return inflate_bad_distance_code;
    return inflate_ok;
}

// Reads a block header, and a stored block's length or a compressed block's codes with it.
int inflate_stream::block_header()
{
    if (!have(3))
        return inflate_input_short;
    last_ = take(1) != 0;
    switch (take(2)) {
    case 0:
        return stored_header();
    case 1:
        // Built for each fixed block, which takes microseconds: held as data they would add
        // kilobytes to a program that is downloaded with every package.
        build_fixed_codes(literals_, distances_);
        break;
    case 2: {
        const int result = dynamic();
        if (result != inflate_ok)
            return result;
        break;
    }
    default:
        return inflate_bad_block_type;
    }
    mode_ = in_codes;
    return compressed();
}

int inflate_stream::blocks()
{
    for (;;) {
        int result = inflate_ok;
        if (mode_ == in_stored) {
            result = stored();
        } else if (mode_ == in_codes) {
            result = compressed();
        } else {
            if (must_pause())
                return inflate_paused;
            result = block_header();
        }
        if (result != inflate_ok)
            return result;
        mode_ = at_header;
        if (last_)
            return inflate_ok;
    }
}

// A pause hands the whole bytes of the bit buffer back to the input, so that everything from at.in
// on is still to be read and the caller may move it; only the bits of a byte already passed stay.
int inflate_stream::run()
{
    const int result = blocks();
    if (result == inflate_paused) {
        at.in -= at.count >> 3;
        at.count &= 7;
        at.bits &= (bit_word{1} << at.count) - 1;
    }
    return result;
}

int raw_inflate(uint8_t* out, size_t& out_len, const uint8_t* in, size_t& in_len)
{
    inflate_stream state;
    state.at = {out, out, out + out_len, out, in, in + in_len, 0, 0};
    const int result = state.run();
    if (result <= 0) {
        out_len = static_cast<size_t>(state.at.out - out);
        in_len = in_len - state.unused();
    }
    return result;
}
