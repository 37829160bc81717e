#pragma once
// Decoder for raw DEFLATE streams (RFC 1951; no zlib or gzip wrapper): raw_inflate decodes a
// stream held whole in memory in one call; inflate_stream decodes one that comes and goes in
// pieces, through a bounded input buffer and an output window, with the same results.
#include <cstddef>
#include <cstdint>

#include "package/inflate_fast.h"

// Result codes. On entry out_len is the output capacity and in_len the bytes available.
// For 0 and the negative codes out_len becomes the bytes written and in_len the bytes consumed
// (a partly used last byte counts); for the positive codes both are left unchanged.
enum raw_inflate_result : int {
    inflate_ok = 0,                 // the last block was decoded completely
    inflate_output_full = 1,        // a stored block, literal or match would not fit
    inflate_input_short = 2,        // the input ends inside a block or a block header
    inflate_paused = 3,             // inflate_stream only: it needs more input or more room to go on
    inflate_bad_block_type = -1,    // block type 3
    inflate_bad_stored_length = -2, // LEN is not the one's complement of NLEN
    inflate_too_many_codes = -3,    // more than 286 literal/length or 30 distance codes
    inflate_bad_code_lengths = -4,  // the code-length code is over-subscribed or incomplete
    inflate_repeat_first = -5,      // repeat code 16 with no previous length
    inflate_repeat_overrun = -6,    // a repeat runs past the announced number of lengths
    inflate_bad_literal_code = -7,  // literal/length code over-subscribed, or incomplete with several symbols
    inflate_bad_distance_code = -8, // distance code over-subscribed, or incomplete with several symbols
    inflate_bad_symbol = -9,        // no code of up to 15 bits matches, or length symbol 286/287
    inflate_distance_too_far = -10, // a match reaches back before the start of the output
};

// out may be null when out_len is 0.
int raw_inflate(uint8_t* out, size_t& out_len, const uint8_t* in, size_t& in_len);

// The farthest a match reaches back: a window keeps at least this much of the output written.
constexpr size_t inflate_history = 32768;
// A stream that may go on pauses when fewer input bytes than this are left before in_end (a
// block header and its code lengths fit), or less room than this before out_end (a literal and
// a longest match fit, with the fast loop's overrun).
constexpr size_t inflate_stream_input = 1024;
constexpr size_t inflate_stream_room = 270;

struct huffman_code {
    uint16_t count[16];
    uint16_t symbol[288];
    uint32_t* table;
    unsigned table_bits;
    uint8_t use;
};

// One stream decoded over several calls of run. Before each call the caller points the cursor at
// the input not yet read and at the output window: out_start .. out the bytes written last (all
// of them, or at least the last inflate_history), out .. out_end the room; between calls it may
// move both (after a pause the bit buffer holds only bits of the byte before at.in). input_after
// and room_after say how much input follows in_end and how much room follows out_end in the whole
// stream, so that every result is the one raw_inflate gives for all of it at once.
class inflate_stream {
public:
    inflate_stream();
    inflate_cursor at{};
    uint64_t input_after = 0, room_after = 0;

    // A result code of raw_inflate, or inflate_paused when input_after or room_after is not 0 and
    // fewer than inflate_stream_input bytes of input, or less than inflate_stream_room of room,
    // or none at all within a stored block, are left.
    int run();
    // Input bytes of the buffer not used: at in_end minus at.in, plus the whole bytes still in the bit buffer.
    size_t unused() const { return static_cast<size_t>(at.in_end - at.in) + (at.count >> 3); }

private:
    size_t room() const { return static_cast<size_t>(at.out_end - at.out); }
    size_t input_left() const { return static_cast<size_t>(at.in_end - at.in); }
    bool must_pause() const
    {
        // Whole bytes in the bit buffer count: a pause gives them back.
        return (input_after != 0 && unused() < inflate_stream_input) ||
               (room_after != 0 && room() < inflate_stream_room);
    }
    void refill();
    bool have(unsigned n);
    unsigned take(unsigned n);
    int decode(const huffman_code& code, uint32_t& entry);
    int walk(const huffman_code& code);
    bool add_extra(uint32_t entry, unsigned& result);
    int block_header();
    int stored_header();
    int stored();
    int dynamic();
    int compressed();
    int careful_symbol();
    int careful_match(unsigned length);
    int blocks();

    enum : uint8_t { at_header, in_stored, in_codes } mode_ = at_header;
    bool last_ = false;
    uint32_t stored_left_ = 0;
    uint32_t literal_table_[1u << inflate_literal_table_bits];
    uint32_t distance_table_[1u << inflate_distance_table_bits];
    huffman_code literals_, distances_;
};
