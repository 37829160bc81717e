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

constexpr unsigned literal_table_bits = 11;
constexpr unsigned distance_table_bits = 8;
constexpr unsigned code_length_table_bits = 7;

// Not a result code: the input ended inside a code. Mapped to inflate_input_short.
constexpr int ran_out = -100;
// Not a result code: the careful path decoded a literal or a match and the block goes on.
constexpr int more = 100;

constexpr uint16_t length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t distance_base[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t distance_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t code_length_order[code_length_codes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

using bit_word = inflate_bits;
constexpr unsigned word_bits = inflate_word_bits;
using namespace inflate_entry;

enum class code_use : uint8_t { literals, distances, code_lengths };

struct huffman_code {
    huffman_code(uint32_t* entries, unsigned bits, code_use purpose) : table(entries), table_bits(bits), use(purpose) {}
    uint16_t count[max_bits + 1];
    uint16_t symbol[fixed_literal_codes];
    uint32_t* table;
    unsigned table_bits;
    code_use use;
};

// What a symbol stands for, before its code length is known (bits 0-4 still 0).
uint32_t symbol_entry(code_use use, unsigned s)
{
    if (use == code_use::code_lengths)
        return s << 16;
    if (use == code_use::distances)
        return uint32_t{distance_extra[s]} << 5 | uint32_t{distance_base[s]} << 16;
    if (s < 256)
        return s << 16;
    if (s == 256)
        return is_end;
    s -= 257;
    if (s < 29)
        return is_length | uint32_t{length_extra[s]} << 5 | uint32_t{length_base[s]} << 16;
    return is_bad;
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
    uint8_t lengths[fixed_literal_codes];
    for (unsigned s = 0; s < fixed_literal_codes; ++s)
        lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    build_code(literals, lengths, fixed_literal_codes);
    for (unsigned s = 0; s < fixed_distance_codes; ++s)
        lengths[s] = 5;
    build_code(distances, lengths, fixed_distance_codes);
}

class inflater {
public:
    inflater(uint8_t* out, size_t out_cap, const uint8_t* in, size_t in_len)
        : out_(out), out_cap_(out_cap), in_(in), in_len_(in_len)
    {
    }

    int run();
    size_t written() const { return out_pos_; }
    // Bytes still whole in the bit buffer were never used; a partly used byte counts as consumed.
    size_t consumed() const { return in_pos_ - (bit_count_ >> 3); }

private:
    // Loads whole input bytes until the buffer holds more than word_bits - 8 bits or the input
    // ends. Bits above bit_count_ may already hold the following input bits; they are re-ORed
    // with the same values, so the buffer stays consistent.
    void refill()
    {
        if (in_len_ - in_pos_ >= sizeof(bit_word)) {
            bit_word word;
            std::memcpy(&word, in_ + in_pos_, sizeof word);
            bit_buffer_ |= word << bit_count_;
            in_pos_ += (word_bits - 1 - bit_count_) >> 3;
            bit_count_ |= word_bits - 8;
            return;
        }
        while (bit_count_ <= word_bits - 8 && in_pos_ < in_len_) {
            bit_buffer_ |= static_cast<bit_word>(in_[in_pos_++]) << bit_count_;
            bit_count_ += 8;
        }
    }
    bool have(unsigned n)
    {
        if (bit_count_ < n)
            refill();
        return bit_count_ >= n;
    }
    unsigned take(unsigned n)
    {
        const unsigned value = static_cast<unsigned>(bit_buffer_ & ((bit_word{1} << n) - 1));
        bit_buffer_ >>= n;
        bit_count_ -= n;
        return value;
    }

    int decode(const huffman_code& code, uint32_t& entry);
    int walk(const huffman_code& code);
    bool add_extra(uint32_t entry, unsigned& result);

    int stored();
    int dynamic();
    int compressed(const huffman_code& literals, const huffman_code& distances);
    int careful_symbol(const huffman_code& literals, const huffman_code& distances);
    int careful_match(const huffman_code& distances, unsigned length);

    uint8_t* out_;
    size_t out_cap_;
    size_t out_pos_ = 0;
    const uint8_t* in_;
    size_t in_len_;
    size_t in_pos_ = 0;
    bit_word bit_buffer_ = 0;
    unsigned bit_count_ = 0;
};

// Reads one code: entry becomes what it stands for, its folded extra bits (if any) read as well.
// Answers 0, ran_out or inflate_bad_symbol.
int inflater::decode(const huffman_code& code, uint32_t& entry)
{
    if (bit_count_ < max_bits)
        refill();
    entry = code.table[bit_buffer_ & ((bit_word{1} << code.table_bits) - 1)];
    if ((entry & not_here) == 0) {
        // Fewer bits than the entry needs only when the input has ended: the code or its extra
        // bits are cut off either way.
        if (drop(entry) > bit_count_)
            return ran_out;
        bit_buffer_ >>= drop(entry);
        bit_count_ -= drop(entry);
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
int inflater::walk(const huffman_code& code)
{
    int value = 0, first = 0, index = 0;
    bit_word bits = bit_buffer_;
    for (unsigned len = 1; len <= max_bits; ++len) {
        if (len > bit_count_)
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
bool inflater::add_extra(uint32_t entry, unsigned& result)
{
    const unsigned n = extra(entry);
    if (!have(n))
        return false;
    result = value(entry) + take(n);
    return true;
}

int inflater::stored()
{
    // The rest of the current byte is padding; whole bytes still in the buffer go back to the input.
    take(bit_count_ & 7);
    in_pos_ -= bit_count_ >> 3;
    bit_buffer_ = 0;
    bit_count_ = 0;
    if (in_len_ - in_pos_ < 4)
        return inflate_input_short;
    const unsigned len = in_[in_pos_] | (unsigned{in_[in_pos_ + 1]} << 8);
    const unsigned nlen = in_[in_pos_ + 2] | (unsigned{in_[in_pos_ + 3]} << 8);
    in_pos_ += 4;
    if (len != (~nlen & 0xFFFF))
        return inflate_bad_stored_length;
    if (in_len_ - in_pos_ < len)
        return inflate_input_short;
    if (out_cap_ - out_pos_ < len)
        return inflate_output_full;
    if (len != 0)
        std::memcpy(out_ + out_pos_, in_ + in_pos_, len);
    in_pos_ += len;
    out_pos_ += len;
    return inflate_ok;
}

int inflater::careful_symbol(const huffman_code& literals, const huffman_code& distances)
{
    uint32_t entry = 0;
    const int symbol = decode(literals, entry);
    if (symbol != 0)
        return symbol == ran_out ? inflate_input_short : symbol;
    if ((entry & kind_mask) == 0) {
        if (out_pos_ == out_cap_)
            return inflate_output_full;
        out_[out_pos_++] = static_cast<uint8_t>(value(entry));
        return more;
    }
    if (entry & is_end)
        return inflate_ok;
    if (entry & is_bad)
        return inflate_bad_symbol;
    unsigned length = 0;
    if (!add_extra(entry, length))
        return inflate_input_short;
    return careful_match(distances, length);
}

// Same bytes as a byte-by-byte copy: an overlapping match repeats its pattern.
int inflater::careful_match(const huffman_code& distances, unsigned length)
{
    uint32_t entry = 0;
    const int symbol = decode(distances, entry);
    if (symbol != 0)
        return symbol == ran_out ? inflate_input_short : symbol;
    unsigned distance = 0;
    if (!add_extra(entry, distance))
        return inflate_input_short;
    if (distance > out_pos_)
        return inflate_distance_too_far;
    if (out_cap_ - out_pos_ < length)
        return inflate_output_full;
    for (uint8_t *dst = out_ + out_pos_, *end = dst + length; dst != end; ++dst)
        *dst = *(dst - distance);
    out_pos_ += length;
    return more;
}

int inflater::compressed(const huffman_code& literals, const huffman_code& distances)
{
    for (;;) {
        int result = 0;
        if (out_cap_ - out_pos_ >= inflate_fast_out_margin && in_len_ - in_pos_ >= inflate_fast_in_margin) {
            inflate_cursor at{out_, out_ + out_pos_, out_ + out_cap_, in_ + in_pos_, in_ + in_len_, bit_buffer_, bit_count_};
            result = inflate_fast(at, {literals.table, literals.table_bits}, {distances.table, distances.table_bits});
            out_pos_ = static_cast<size_t>(at.out - out_);
            in_pos_ = static_cast<size_t>(at.in - in_);
            bit_buffer_ = at.bits;
            bit_count_ = at.count;
            if (result < 0 || result == inflate_output_full)
                return result;
        }
        result = result > 0 ? careful_match(distances, static_cast<unsigned>(result)) : careful_symbol(literals, distances);
        if (result != more)
            return result;
    }
}

int inflater::dynamic()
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
    huffman_code lencode(length_table, code_length_table_bits, code_use::code_lengths);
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

    uint32_t literal_table[1u << literal_table_bits];
    huffman_code literals(literal_table, literal_table_bits, code_use::literals);
    int left = build_code(literals, lengths, nlen);
    if (left < 0 || (left > 0 && nlen - literals.count[0] > 1))
        return inflate_bad_literal_code;
    uint32_t distance_table[1u << distance_table_bits];
    huffman_code distances(distance_table, distance_table_bits, code_use::distances);
    left = build_code(distances, lengths + nlen, ndist);
    if (left < 0 || (left > 0 && ndist - distances.count[0] > 1))
        return inflate_bad_distance_code;
    return compressed(literals, distances);
}

int inflater::run()
{
    unsigned last = 0;
    do {
        if (!have(3))
            return inflate_input_short;
        last = take(1);
        int result = inflate_bad_block_type;
        switch (take(2)) {
        case 0:
            result = stored();
            break;
        case 1: {
            // Built for each fixed block, which takes microseconds: held as data they would add
            // kilobytes to a program that is downloaded with every package.
            uint32_t literal_table[1u << literal_table_bits];
            uint32_t distance_table[1u << distance_table_bits];
            huffman_code literals(literal_table, literal_table_bits, code_use::literals);
            huffman_code distances(distance_table, distance_table_bits, code_use::distances);
            build_fixed_codes(literals, distances);
            result = compressed(literals, distances);
            break;
        }
        case 2:
            result = dynamic();
            break;
        default:
            break;
        }
        if (result != inflate_ok)
            return result;
    } while (last == 0);
    return inflate_ok;
}

}  // namespace

int raw_inflate(uint8_t* out, size_t& out_len, const uint8_t* in, size_t& in_len)
{
    inflater state(out, out_len, in, in_len);
    const int result = state.run();
    if (result <= 0) {
        out_len = state.written();
        in_len = state.consumed();
    }
    return result;
}
