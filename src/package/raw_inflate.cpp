#include "package/raw_inflate.h"

#include <cstring>

// Huffman codes are kept in canonical form (symbol counts per length and the symbols in code
// order). A small first-level table answers every code of up to table_bits bits in one look-up;
// longer codes, unmatched bit patterns and the last few bits of the input go through the
// bit-by-bit canonical walk, so the result codes and the consumed-byte counts are the same as if
// every code were read one bit at a time.

namespace {

constexpr unsigned max_bits = 15;
constexpr unsigned max_literal_codes = 286;
constexpr unsigned max_distance_codes = 30;
constexpr unsigned fixed_literal_codes = 288;
constexpr unsigned fixed_distance_codes = 30;
constexpr unsigned code_length_codes = 19;

// Not a result code: the input ended inside a code. Mapped to inflate_input_short.
constexpr int ran_out = -100;

constexpr uint16_t length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t distance_base[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t distance_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t code_length_order[code_length_codes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// fast[] entries: (code length << 9) | symbol; 0 where no code of up to table_bits bits matches.
template <unsigned TableBits, unsigned MaxSymbols>
struct huffman_code {
    static constexpr unsigned table_bits = TableBits;
    uint16_t count[max_bits + 1] = {};
    uint16_t symbol[MaxSymbols] = {};
    uint16_t fast[1u << TableBits] = {};
};

using literal_code = huffman_code<10, fixed_literal_codes>;
using distance_code = huffman_code<8, max_distance_codes>;
using length_code = huffman_code<7, code_length_codes>;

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
template <unsigned TableBits, unsigned MaxSymbols>
constexpr int build_code(huffman_code<TableBits, MaxSymbols>& code, const uint8_t* lengths, unsigned n)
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

    for (auto& entry : code.fast)
        entry = 0;
    unsigned next = 0, index = 0;
    for (unsigned len = 1; len <= TableBits; ++len) {
        for (unsigned i = 0; i < code.count[len]; ++i, ++next) {
            const unsigned entry = (len << 9) | code.symbol[index++];
            for (unsigned slot = reverse_bits(next, len); slot < (1u << TableBits); slot += 1u << len)
                code.fast[slot] = static_cast<uint16_t>(entry);
        }
        next <<= 1;
    }
    return left;
}

literal_code make_fixed_literal_code()
{
    uint8_t lengths[fixed_literal_codes] = {};
    for (unsigned s = 0; s < fixed_literal_codes; ++s)
        lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    literal_code code;
    build_code(code, lengths, fixed_literal_codes);
    return code;
}

distance_code make_fixed_distance_code()
{
    uint8_t lengths[fixed_distance_codes] = {};
    for (auto& len : lengths)
        len = 5;
    distance_code code;
    build_code(code, lengths, fixed_distance_codes);
    return code;
}


inline uint64_t load_le64(const uint8_t* p)
{
    uint64_t v = 0;
    for (unsigned i = 0; i < 8; ++i)
        v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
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
    // Loads whole input bytes until the buffer holds at least 56 bits or the input ends.
    // Bits above bit_count_ may already hold the following input bits; they are re-ORed with
    // the same values, so the buffer stays consistent.
    void refill()
    {
        if (in_len_ - in_pos_ >= 8) {
            bit_buffer_ |= load_le64(in_ + in_pos_) << bit_count_;
            in_pos_ += (63 - bit_count_) >> 3;
            bit_count_ |= 56;
            return;
        }
        while (bit_count_ <= 56 && in_pos_ < in_len_) {
            bit_buffer_ |= static_cast<uint64_t>(in_[in_pos_++]) << bit_count_;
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
        const unsigned value = static_cast<unsigned>(bit_buffer_ & ((uint64_t{1} << n) - 1));
        bit_buffer_ >>= n;
        bit_count_ -= n;
        return value;
    }

    template <class Code>
    int decode(const Code& code);
    template <class Code>
    int walk(const Code& code);

    int stored();
    int dynamic();
    int compressed(const literal_code& literals, const distance_code& distances);
    void copy_match(size_t distance, unsigned length);

    uint8_t* out_;
    size_t out_cap_;
    size_t out_pos_ = 0;
    const uint8_t* in_;
    size_t in_len_;
    size_t in_pos_ = 0;
    uint64_t bit_buffer_ = 0;
    unsigned bit_count_ = 0;
};

template <class Code>
inline int inflater::decode(const Code& code)
{
    if (bit_count_ < max_bits)
        refill();
    const unsigned entry = code.fast[bit_buffer_ & ((1u << Code::table_bits) - 1)];
    const unsigned len = entry >> 9;
    if (len != 0 && len <= bit_count_) {
        bit_buffer_ >>= len;
        bit_count_ -= len;
        return static_cast<int>(entry & 0x1FF);
    }
    return walk(code);
}

// One bit at a time, shortest codes first. The buffer already holds every bit the input has
// left (up to 56), so running short here means the input really ended.
template <class Code>
int inflater::walk(const Code& code)
{
    int value = 0, first = 0, index = 0;
    uint64_t bits = bit_buffer_;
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

// Same bytes as a byte-by-byte copy: an overlapping match repeats its pattern.
inline void inflater::copy_match(size_t distance, unsigned length)
{
    uint8_t* dst = out_ + out_pos_;
    const uint8_t* src = dst - distance;
    out_pos_ += length;
    if (distance == 1) {
        std::memset(dst, *src, length);
    } else if (distance >= 8) {
        while (length >= 8) {
            std::memcpy(dst, src, 8);
            dst += 8;
            src += 8;
            length -= 8;
        }
        while (length-- != 0)
            *dst++ = *src++;
    } else {
        while (length-- != 0)
            *dst++ = *src++;
    }
}

int inflater::compressed(const literal_code& literals, const distance_code& distances)
{
    for (;;) {
        int symbol = decode(literals);
        if (symbol < 0)
            return symbol == ran_out ? inflate_input_short : symbol;
        if (symbol < 256) {
            if (out_pos_ == out_cap_)
                return inflate_output_full;
            out_[out_pos_++] = static_cast<uint8_t>(symbol);
            continue;
        }
        if (symbol == 256)
            return inflate_ok;
        symbol -= 257;
        if (symbol >= 29)
            return inflate_bad_symbol;
        if (!have(length_extra[symbol]))
            return inflate_input_short;
        const unsigned length = length_base[symbol] + take(length_extra[symbol]);

        symbol = decode(distances);
        if (symbol < 0)
            return symbol == ran_out ? inflate_input_short : symbol;
        if (!have(distance_extra[symbol]))
            return inflate_input_short;
        const size_t distance = distance_base[symbol] + take(distance_extra[symbol]);
        if (distance > out_pos_)
            return inflate_distance_too_far;
        if (out_cap_ - out_pos_ < length)
            return inflate_output_full;
        copy_match(distance, length);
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
    length_code lencode;
    if (build_code(lencode, lengths, code_length_codes) != 0)
        return inflate_bad_code_lengths;

    const unsigned total = nlen + ndist;
    unsigned index = 0;
    while (index < total) {
        const int symbol = decode(lencode);
        if (symbol < 0)
            return symbol == ran_out ? inflate_input_short : symbol;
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

    literal_code literals;
    int left = build_code(literals, lengths, nlen);
    if (left < 0 || (left > 0 && nlen - literals.count[0] > 1))
        return inflate_bad_literal_code;
    distance_code distances;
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
            // three kilobytes to a program that is downloaded with every package.
            const literal_code fixed_literal = make_fixed_literal_code();
            const distance_code fixed_distance = make_fixed_distance_code();
            result = compressed(fixed_literal, fixed_distance);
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
