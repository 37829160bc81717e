// Result codes, output and consumed-byte counts of the raw DEFLATE decoder on hand-built streams.
#include "package/raw_inflate.h"

#include <gtest/gtest.h>

#include <functional>

#include "package/deflate_writer.h"
#include "package/inflate_in_pieces.h"

namespace {

using namespace deflate_writer;

// Both sentinels are negative, so neither can be confused with a real count stored in consumed.
constexpr long whole_stream = -1;  // the decoder consumes every byte of the stream as built
constexpr long any_count = -2;     // not checked

// One hand-built stream, the output capacity to pass, the expected result code, the expected
// output and the expected consumed count or sentinel.
struct inflate_case {
    const char* label;
    std::string stream;
    size_t capacity;
    int result;
    std::string output;  // checked for result 0
    long consumed;       // checked for results 0 and below
};

std::string build(const std::function<void(bit_writer&)>& write)
{
    // A fresh writer per stream; str() returns the bytes written so far.
    bit_writer w;
    write(w);
    return w.str();
}

// A last fixed block: the given literal/length symbols with their extra bits already included
// by the callback, then end of block.
std::string fixed(const std::function<void(bit_writer&)>& body, bool end_block = true)
{
    return build([&](bit_writer& w) {
        // The last-block flag is set and type 1 is fixed Huffman; end_block false leaves the block
        // open for the truncated and bad-symbol cases.
        block_header(w, true, 1);
        body(w);
        if (end_block)
            fixed_symbol(w, 256);
    });
}

// "ab" then a match of length 3 at distance 2: "ababa".
void ab_match(bit_writer& w)
{
    fixed_symbol(w, 'a');
    fixed_symbol(w, 'b');
    // Symbol 257 is a length of 3 and distance code 1 is a distance of 2; since the length exceeds
    // the distance, the copy reads bytes it has just written: positions 2, 3 and 4 take from 0, 1
    // and 2.
    fixed_symbol(w, 257);
    fixed_distance(w, 1);
}

std::string dynamic(unsigned nlen, unsigned ndist, const std::vector<uint8_t>& code_lengths,
                    const std::vector<length_op>& ops, const std::function<void(bit_writer&)>& body = {})
{
    return build([&](bit_writer& w) {
        dynamic_header(w, true, nlen, ndist, code_lengths, ops);
        // Cases without a body end right after the header, so their error must come from the
        // header itself.
        if (body)
            body(w);
    });
}

// Literal/length lengths for nlen codes with the given symbols set.
std::vector<uint8_t> lengths_with(unsigned n, std::initializer_list<std::pair<unsigned, uint8_t>> set)
{
    // Indexed by symbol, so n must be larger than every symbol given; unset symbols keep length 0,
    // meaning unused.
    std::vector<uint8_t> lengths(n, 0);
    for (const auto& [symbol, len] : set)
        lengths[symbol] = len;
    return lengths;
}

std::vector<uint8_t> code_lengths_with(std::initializer_list<std::pair<unsigned, uint8_t>> set)
{
    // DEFLATE's code-length alphabet has 19 symbols.
    return lengths_with(19, set);
}

// Literal code: 'A' -> 0 and end of block -> 1; distance code as given.
std::string literal_a_then_end(const std::vector<uint8_t>& distance)
{
    // Two one-bit codes form a complete code; canonical order gives the lower symbol 'A' code 0
    // and end of block (256) code 1, which the body writes in that order.
    const auto literal = lengths_with(257, {{'A', 1}, {256, 1}});
    return dynamic(257, static_cast<unsigned>(distance.size()), flat_code_lengths(), plain_lengths(literal, distance),
                   [](bit_writer& w) {
                       w.bits(0, 1);
                       w.bits(1, 1);
                   });
}

// A literal code with the single one-bit symbol 'A' (incomplete, accepted): a 0 bit decodes
// 'A', a 1 bit matches no code of any length.
std::string single_literal_code(unsigned trailing_bits)
{
    const auto literal = lengths_with(257, {{'A', 1}});
    return dynamic(257, 1, flat_code_lengths(), plain_lengths(literal, {0}), [&](bit_writer& w) {
        w.bits(0, 1);
        w.bits(1, 1);
        // With 14 zero bits, at least 15 bits follow the 'A' bit, as many as the longest DEFLATE
        // code, so no match is certain; with 5 the input runs out before that.
        w.bits(0, trailing_bits);
    });
}

std::vector<inflate_case> cases()
{
    const auto flat = flat_code_lengths();
    return {
        {"empty stored last block", stored_block(""), 0, inflate_ok, "", 5},
        {"stored block", stored_block("abc"), 3, inflate_ok, "abc", 8},
        {"stored then fixed", stored_block("xy", false) + fixed(ab_match), 7, inflate_ok, "xyababa", whole_stream},
        {"fixed literals and overlapping match", fixed(ab_match), 5, inflate_ok, "ababa", whole_stream},
        {"run of one byte", fixed([](bit_writer& w) {
             fixed_symbol(w, 'z');
             fixed_symbol(w, 284);  // 227 + 5 extra bits
             // 227 + 30 = 257, so with the single literal the output is 258 bytes; distance code 0
             // is distance 1, which repeats the 'z'.
             w.bits(30, 5);
             fixed_distance(w, 0);
         }),
         258, inflate_ok, std::string(258, 'z'), whole_stream},
        {"one distance code, none used", literal_a_then_end({1}), 1, inflate_ok, "A", whole_stream},
        {"no distance codes", literal_a_then_end({0}), 1, inflate_ok, "A", whole_stream},

        {"stored block one byte too big", stored_block("abc"), 2, inflate_output_full, "", 0},
        {"literal one byte too big", fixed_literals("hello"), 4, inflate_output_full, "", 0},
        {"match one byte too big", fixed(ab_match), 4, inflate_output_full, "", 0},

        {"empty input", "", 10, inflate_input_short, "", 0},
        {"stored header cut", stored_block("abc").substr(0, 3), 10, inflate_input_short, "", 0},
        {"stored data cut", stored_block("abc").substr(0, 7), 10, inflate_input_short, "", 0},
        {"fixed block without end", fixed(ab_match, false), 10, inflate_input_short, "", 0},
        {"last block missing", stored_block("ab", false), 10, inflate_input_short, "", 0},

        {"block type 3", build([](bit_writer& w) { block_header(w, true, 3); }), 10, inflate_bad_block_type, "", 1},
        {"NLEN mismatch", std::string("\x01\x05\x00\x00\x00", 5), 10, inflate_bad_stored_length, "", 5},
        {"287 literal/length codes", build([](bit_writer& w) {
             block_header(w, true, 2);
             // HLIT of 30 means 257 + 30 = 287 literal/length codes, one more than the 286
             // allowed; HDIST 0 is one distance code and HCLEN 0 is four code-length codes.
             w.bits(30, 5);
             w.bits(0, 5);
             w.bits(0, 4);
         }),
         10, inflate_too_many_codes, "", whole_stream},
        {"31 distance codes", build([](bit_writer& w) {
             block_header(w, true, 2);
             // HDIST of 30 means 31 distance codes, one more than the 30 allowed; the literal
             // count stays at 257.
             w.bits(0, 5);
             w.bits(30, 5);
             w.bits(0, 4);
         }),
         10, inflate_too_many_codes, "", whole_stream},
        {"code-length code over-subscribed", dynamic(257, 1, code_lengths_with({{0, 1}, {1, 1}, {2, 1}}), {}), 10,
         inflate_bad_code_lengths, "", whole_stream},
        {"code-length code incomplete", dynamic(257, 1, code_lengths_with({{0, 1}}), {}), 10, inflate_bad_code_lengths,
         "", whole_stream},
        {"code-length code empty", dynamic(257, 1, code_lengths_with({}), {}), 10, inflate_bad_code_lengths, "",
         whole_stream},
        {"repeat with no previous length",
         dynamic(257, 1, code_lengths_with({{0, 2}, {16, 2}, {17, 2}, {18, 2}}), {{16, 0}}), 10, inflate_repeat_first,
         "", any_count},
        {"repeat past the lengths", dynamic(257, 1, code_lengths_with({{0, 1}, {18, 1}}), {{18, 127}, {18, 127}}), 10,
         inflate_repeat_overrun, "", whole_stream},
        {"literal code over-subscribed",
         dynamic(257, 1, flat, plain_lengths(lengths_with(257, {{0, 1}, {1, 1}, {256, 1}}), {1})), 10,
         inflate_bad_literal_code, "", whole_stream},
        {"literal code incomplete with two codes",
         dynamic(257, 1, flat, plain_lengths(lengths_with(257, {{0, 1}, {256, 2}}), {1})), 10, inflate_bad_literal_code,
         "", whole_stream},
        {"distance code over-subscribed",
         dynamic(257, 3, flat, plain_lengths(lengths_with(257, {{0, 1}, {256, 1}}), {1, 1, 1})), 10,
         inflate_bad_distance_code, "", whole_stream},
        {"distance code incomplete with two codes",
         dynamic(257, 2, flat, plain_lengths(lengths_with(257, {{0, 1}, {256, 1}}), {1, 2})), 10,
         inflate_bad_distance_code, "", whole_stream},
        {"length symbol 286", fixed([](bit_writer& w) { fixed_symbol(w, 286); }, false), 10, inflate_bad_symbol, "",
         whole_stream},
        {"length symbol 287", fixed([](bit_writer& w) { fixed_symbol(w, 287); }, false), 10, inflate_bad_symbol, "",
         whole_stream},
        {"distance symbol 30 in a fixed block", fixed([](bit_writer& w) {
             fixed_symbol(w, 'a');
             fixed_symbol(w, 257);
             // The fixed distance code is 5 bits wide; symbols 30 and 31 have no distance; the 10
             // zero bits after it keep the stream from ending at the symbol.
             w.code(30, 5);
             w.bits(0, 10);
         }, false),
         10, inflate_bad_symbol, "", whole_stream},
        {"no literal code matches", single_literal_code(14), 10, inflate_bad_symbol, "", whole_stream},
        {"no literal code matches, input ends first", single_literal_code(5), 10, inflate_input_short, "", 0},
        {"distance 1 at the start", fixed([](bit_writer& w) {
             fixed_symbol(w, 257);
             // A match as the very first symbol: distance 1 reaches back before any output.
             fixed_distance(w, 0);
         }, false),
         10, inflate_distance_too_far, "", whole_stream},
        {"distance beyond the output", fixed([](bit_writer& w) {
             fixed_symbol(w, 'a');
             fixed_symbol(w, 'b');
             fixed_symbol(w, 257);
             // Distance code 2 is a distance of 3, but only "ab" (2 bytes) has been written.
             fixed_distance(w, 2);
         }, false),
         10, inflate_distance_too_far, "", whole_stream},
    };
}

TEST(raw_inflate, result_codes_and_counts)
{
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.label);
        // Trailing bytes that are not part of the stream must never be counted as consumed.
        std::string input = c.stream + std::string(4, '\xA5');
        // Capacity plus a guard byte filled with 0xEE; a decoder that writes past the capacity
        // changes the guard.
        std::vector<uint8_t> out(c.capacity + 1, 0xEE);
        size_t out_len = c.capacity;
        // Short-input cases get the bare stream, since the appended 0xA5 bytes would otherwise be
        // read as more of the stream.
        size_t in_len = c.result == inflate_input_short ? c.stream.size() : input.size();
        const size_t in_given = in_len;
        const int result = raw_inflate(out.data(), out_len, reinterpret_cast<const uint8_t*>(input.data()), in_len);
        ASSERT_EQ(result, c.result);
        EXPECT_EQ(out[c.capacity], 0xEE) << "wrote past the capacity";
        // Positive results must leave both counts exactly as they were passed.
        if (result > 0) {
            EXPECT_EQ(out_len, c.capacity);
            EXPECT_EQ(in_len, in_given);
            continue;
        }
        if (c.consumed == whole_stream) {
            EXPECT_EQ(in_len, c.stream.size());
        } else if (c.consumed != any_count) {
            EXPECT_EQ(in_len, static_cast<size_t>(c.consumed));
        }
        // Consumption may never reach into the trailing bytes, whatever the expected count.
        EXPECT_LE(in_len, c.stream.size());
        if (result == inflate_ok) {
            // Only the first out_len bytes are compared; the buffer beyond them is not checked.
            EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<long>(out_len)), c.output);
        }
    }
}

// The same stream read in pieces of every size and written through windows of several sizes
// gives the result, the bytes and the count of consumed bytes of one whole call.
TEST(raw_inflate, in_pieces_of_every_size)
{
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.label);
        const std::string input = c.result == inflate_input_short ? c.stream : c.stream + std::string(4, '\xA5');
        const auto* in = reinterpret_cast<const uint8_t*>(input.data());
        // One byte more than the capacity keeps data() valid when the capacity is 0.
        std::vector<uint8_t> whole(c.capacity + 1);
        size_t out_len = c.capacity, in_len = input.size();
        const int result = raw_inflate(whole.data(), out_len, in, in_len);
        // Runs up to one byte beyond the input, so the last piece size covers the whole input in
        // one piece.
        for (size_t piece = 1; piece <= input.size() + 1; ++piece) {
            for (size_t room : {inflate_stream_room, inflate_stream_room + 1, size_t{4096}}) {
                SCOPED_TRACE(testing::Message() << "piece " << piece << " room " << room);
                const pieces_outcome o = inflate_in_pieces(in, input.size(), c.capacity, piece, room);
                ASSERT_EQ(o.result, result);
                // Positive results compare the result code alone.
                if (result > 0)
                    continue;
                EXPECT_EQ(o.consumed, in_len);
                ASSERT_EQ(o.out.size(), out_len);
                EXPECT_TRUE(std::equal(o.out.begin(), o.out.end(), whole.begin()));
            }
        }
    }
}

// A stream of a stored, a fixed and a dynamic block: every proper prefix runs out of input.
TEST(raw_inflate, every_prefix_of_a_stream_is_short)
{
    // Dynamic code: 14 literals 'a'..'n', end of block and length 3 (symbol 257), four bits each
    // (complete); distances 1 and 2, one bit each.
    std::vector<uint8_t> literal(258, 0);
    // 16 symbols of 4 bits each fill the code exactly (16 * 2^-4 = 1), which makes it complete;
    // 258 entries reach symbol 257.
    for (unsigned c = 'a'; c <= 'n'; ++c)
        literal[c] = 4;
    literal[256] = literal[257] = 4;
    // Canonical codes indexed by symbol, written with w.code at their 4-bit length.
    const auto codes = canonical_codes(literal);
    bit_writer w;
    // Three blocks, only the last flagged last: a stored "stored-", a fixed block decoding
    // "ababa", then the dynamic block.
    w.raw(stored_block("stored-", false));
    block_header(w, false, 1);
    ab_match(w);
    fixed_symbol(w, 256);
    dynamic_header(w, true, 258, 2, flat_code_lengths(), plain_lengths(literal, {1, 1}));
    for (char c : std::string("abc"))
        w.code(codes[static_cast<unsigned char>(c)], 4);
    w.code(codes[257], 4);
    // With two one-bit distance codes, code 1 is distance symbol 1, a distance of 2: length 3
    // copies "bcb" after "abc", giving "abcbcb".
    w.code(1, 1);
    w.code(codes[256], 4);
    const std::string stream = w.str();
    const std::string expected = "stored-ababaabcbcb";

    std::vector<uint8_t> out(64);
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        // in_len is cut below the stream size to make each proper prefix, while the output
        // capacity stays at 64.
        size_t out_len = out.size(), in_len = cut;
        const int result = raw_inflate(out.data(), out_len, reinterpret_cast<const uint8_t*>(stream.data()), in_len);
        if (cut < stream.size()) {
            EXPECT_EQ(result, inflate_input_short);
            // Short input is a positive result, so out_len stays at the capacity that was passed.
            EXPECT_EQ(out_len, out.size());
            continue;
        }
        ASSERT_EQ(result, inflate_ok);
        EXPECT_EQ(in_len, stream.size());
        EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<long>(out_len)), expected);
    }
}

}  // namespace
