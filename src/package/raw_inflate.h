#pragma once
// Decoder for one raw DEFLATE stream (RFC 1951; no zlib or gzip wrapper) held whole in memory,
// decoded in one call into a buffer that must be large enough for all of it: matches reach
// back only into bytes written by the same call.
#include <cstddef>
#include <cstdint>

// Result codes. On entry out_len is the output capacity and in_len the bytes available.
// For 0 and the negative codes out_len becomes the bytes written and in_len the bytes consumed
// (a partly used last byte counts); for the positive codes both are left unchanged.
enum raw_inflate_result : int {
    inflate_ok = 0,                 // the last block was decoded completely
    inflate_output_full = 1,        // a stored block, literal or match would not fit
    inflate_input_short = 2,        // the input ends inside a block or a block header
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
