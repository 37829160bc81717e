#pragma once
// What raw_inflate's careful path and its fast loop (inflate_fast.cpp, built for speed while the
// rest of the program is built for size) share: the bit buffer, the decoding tables' entries and
// the loop itself.
#include <cstddef>
#include <cstdint>

// The bit buffer is the machine word: 64 bits natively, 32 in the 32-bit Windows program. Input
// bits fill it from the least significant end; words are loaded little-endian.
using inflate_bits = uintptr_t;
constexpr unsigned inflate_word_bits = 8 * sizeof(inflate_bits);
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the bit buffer loads input words little-endian");

// A decoding table has one 32-bit entry per pattern of its next table bits:
//   bits 0-4    the bits to drop: the code's, and its extra bits' when they are folded in
//   bits 5-8    extra bits still to read after those
//   bits 9-12   0 for a literal byte, a distance or a code-length symbol, else one of the flags
//   bits 16-31  the value: the byte, the length or distance (base plus folded extra bits), the symbol
namespace inflate_entry {
constexpr uint32_t is_length = 0x200;
constexpr uint32_t is_end = 0x400;
constexpr uint32_t is_bad = 0x800;     // length symbols 286 and 287
constexpr uint32_t not_here = 0x1000;  // a longer code, or no code at all: walk the canonical code
constexpr uint32_t kind_mask = 0x1E00;
constexpr unsigned drop(uint32_t entry) { return entry & 31; }
constexpr unsigned extra(uint32_t entry) { return (entry >> 5) & 15; }
constexpr unsigned value(uint32_t entry) { return entry >> 16; }
}  // namespace inflate_entry

// The widest tables: the fast loop's bit budget (see inflate_fast.cpp) rests on them.
constexpr unsigned inflate_literal_table_bits = 11;
constexpr unsigned inflate_distance_table_bits = 8;

struct inflate_table {
    const uint32_t* entries;
    unsigned bits;
};

// Where the decoder stands: the output written so far and the input read so far, the bit buffer
// holding `count` bits not yet used (and possibly some of the following input bits above them).
// The fast loop goes on while out is at or before out_stop, which the careful path sets.
struct inflate_cursor {
    uint8_t* out_start;
    uint8_t* out;
    uint8_t* out_end;
    uint8_t* out_stop;
    const uint8_t* in;
    const uint8_t* in_end;
    inflate_bits bits;
    unsigned count;
};

// inflate_fast is called only with this much room in the output and this much input left. A round
// writes one or two literals, or a match after at most one literal; a match's copy writes up to
// 24 bytes from its start (and up to 7 past its end, so a match closer than that to the end of the
// output is copied byte by byte). A round refills at most twice, each time loading a word at most
// 3 bytes further on.
constexpr size_t inflate_fast_out_margin = 32;
constexpr size_t inflate_fast_in_margin = 8;

// Decodes literals and matches of one compressed block while there is room for the copies' overrun
// in the output and a word can be loaded at every refill. It stops before anything it leaves to
// the careful path - the end of the block, length symbols 286 and 287, codes longer than the
// tables, the last bytes of either buffer - and answers 0 then, the length of a match whose
// distance code it left (the length code is read), inflate_distance_too_far (the distance is
// read) or inflate_output_full (the cursor is then of no use).
int inflate_fast(inflate_cursor& at, inflate_table literals, inflate_table distances);
