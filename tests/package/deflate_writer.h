#pragma once
// Hand-built DEFLATE streams for the decoder and archive tests: a bit writer, canonical codes
// from code lengths, fixed-code symbols and dynamic block headers.
#include <cstdint>
#include <string>
#include <vector>

namespace deflate_writer {

class bit_writer {
public:
    // value's low count bits, least significant first.
    void bits(uint32_t value, unsigned count)
    {
        for (unsigned i = 0; i < count; ++i) {
            if (used_ == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1)
                bytes_.back() = static_cast<uint8_t>(bytes_.back() | (1u << used_));
            used_ = (used_ + 1) & 7;
        }
    }
    // A Huffman code goes out most significant bit first.
    void code(uint32_t value, unsigned length)
    {
        for (unsigned i = length; i-- > 0;)
            bits((value >> i) & 1, 1);
    }
    void byte_align() { used_ = 0; }
    void raw(const std::string& data)
    {
        byte_align();
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    }
    size_t bit_count() const { return bytes_.size() * 8 - (used_ ? 8 - used_ : 0); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::string str() const { return std::string(bytes_.begin(), bytes_.end()); }

private:
    std::vector<uint8_t> bytes_;
    unsigned used_ = 0;
};

// Canonical codes for the given lengths (0 = unused), as RFC 1951 section 3.2.2 assigns them.
inline std::vector<uint32_t> canonical_codes(const std::vector<uint8_t>& lengths)
{
    uint32_t count[16] = {}, next[16] = {};
    for (uint8_t len : lengths)
        ++count[len];
    count[0] = 0;
    uint32_t code = 0;
    for (unsigned len = 1; len < 16; ++len) {
        code = (code + count[len - 1]) << 1;
        next[len] = code;
    }
    std::vector<uint32_t> codes(lengths.size());
    for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s] != 0)
            codes[s] = next[lengths[s]]++;
    return codes;
}

// Fixed-code symbols: literal/length 0..287 and distance 0..29.
inline void fixed_symbol(bit_writer& w, unsigned symbol)
{
    if (symbol < 144)
        w.code(0x30 + symbol, 8);
    else if (symbol < 256)
        w.code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        w.code(symbol - 256, 7);
    else
        w.code(0xC0 + symbol - 280, 8);
}
inline void fixed_distance(bit_writer& w, unsigned symbol) { w.code(symbol, 5); }

inline void block_header(bit_writer& w, bool last, unsigned type)
{
    w.bits(last ? 1 : 0, 1);
    w.bits(type, 2);
}

// A last fixed block holding text as literals.
inline std::string fixed_literals(const std::string& text)
{
    bit_writer w;
    block_header(w, true, 1);
    for (char c : text)
        fixed_symbol(w, static_cast<unsigned char>(c));
    fixed_symbol(w, 256);
    return w.str();
}

// A last fixed block with greedy matches (longest earlier match of at least 3 bytes), so that
// repetitive text comes out shorter than it went in.
inline std::string fixed_lz(const std::string& text)
{
    static const unsigned length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const unsigned length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const unsigned distance_base[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                               33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    bit_writer w;
    block_header(w, true, 1);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t best = 0, best_distance = 0;
        for (size_t from = pos > 32768 ? pos - 32768 : 0; from < pos; ++from) {
            size_t len = 0;
            while (len < 258 && pos + len < text.size() && text[from + len] == text[pos + len])
                ++len;
            if (len > best) {
                best = len;
                best_distance = pos - from;
            }
        }
        if (best < 3) {
            fixed_symbol(w, static_cast<unsigned char>(text[pos++]));
            continue;
        }
        unsigned ls = 28;
        while (length_base[ls] > best)
            --ls;
        fixed_symbol(w, 257 + ls);
        w.bits(static_cast<uint32_t>(best - length_base[ls]), length_extra[ls]);
        unsigned ds = 29;
        while (distance_base[ds] > best_distance)
            --ds;
        fixed_distance(w, ds);
        w.bits(static_cast<uint32_t>(best_distance - distance_base[ds]), ds < 4 ? 0 : ds / 2 - 1);
        pos += best;
    }
    fixed_symbol(w, 256);
    return w.str();
}

// A last stored block.
inline std::string stored_block(const std::string& data, bool last = true)
{
    bit_writer w;
    block_header(w, last, 0);
    const auto len = static_cast<uint32_t>(data.size());
    w.byte_align();
    w.bits(len, 16);
    w.bits(~len & 0xFFFF, 16);
    w.raw(data);
    return w.str();
}

// One code-length symbol (0..18) with its extra bits.
struct length_op {
    unsigned symbol;
    unsigned extra = 0;
};

// A dynamic block header: HLIT, HDIST, all 19 code-length code lengths, then the ops written
// with the code those lengths define. Returns the code-length codes for further use.
inline void dynamic_header(bit_writer& w, bool last, unsigned nlen, unsigned ndist,
                           const std::vector<uint8_t>& code_length_lengths, const std::vector<length_op>& ops)
{
    static const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    block_header(w, last, 2);
    w.bits(nlen - 257, 5);
    w.bits(ndist - 1, 5);
    w.bits(19 - 4, 4);
    for (unsigned symbol : order)
        w.bits(code_length_lengths[symbol], 3);
    const auto codes = canonical_codes(code_length_lengths);
    static const unsigned extra_bits[3] = {2, 3, 7};
    for (const auto& op : ops) {
        w.code(codes[op.symbol], code_length_lengths[op.symbol]);
        if (op.symbol >= 16)
            w.bits(op.extra, extra_bits[op.symbol - 16]);
    }
}

// Ops that write every length one by one (code-length symbols 0..15, no repeats).
inline std::vector<length_op> plain_lengths(const std::vector<uint8_t>& literal, const std::vector<uint8_t>& distance)
{
    std::vector<length_op> ops;
    for (uint8_t len : literal)
        ops.push_back({len});
    for (uint8_t len : distance)
        ops.push_back({len});
    return ops;
}

// A code-length code that gives every length 0..15 a four-bit code (complete).
inline std::vector<uint8_t> flat_code_lengths()
{
    std::vector<uint8_t> lengths(19, 0);
    for (unsigned s = 0; s < 16; ++s)
        lengths[s] = 4;
    return lengths;
}

}  // namespace deflate_writer
