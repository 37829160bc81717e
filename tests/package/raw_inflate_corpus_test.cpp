// Every stream that zlib (all levels and strategies, raw DEFLATE) and zopfli produce for a varied
// corpus decodes to the original, consumes exactly the stream, and reports a buffer one byte too
// small and a stream one byte short.
#include <gtest/gtest.h>
#include <zlib.h>
#include <zopfli/zopfli.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "package/inflate_in_pieces.h"
#include "package/raw_inflate.h"

namespace {

using bytes = std::vector<uint8_t>;

// Label names the input in SCOPED_TRACE messages; data is the original that is compressed and then
// compared with what raw_inflate returns.
struct corpus_item {
    const char* label;
    bytes data;
};

// Appends one of the 24 words, then a newline, period or comma (each with chance 1/16) or else a
// space, until size is reached; the small vocabulary makes the text repeat heavily.
bytes text(size_t size, std::mt19937& rng)
{
    static const char* words[] = {"backup", "the",  "of",     "volume", "and",     "snapshot", "a",   "file",
                                  "to",     "disk", "schedule", "in",   "restore", "archive",  "is",  "copy",
                                  "folder", "for",  "incremental", "on", "target", "retention", "with", "image"};
    // The distribution is inclusive, so the upper bound is the last index: 24 words give 0..23.
    std::uniform_int_distribution<size_t> pick(0, sizeof words / sizeof *words - 1);
    std::uniform_int_distribution<int> punct(0, 15);
    bytes out;
    while (out.size() < size) {
        const std::string word = words[pick(rng)];
        out.insert(out.end(), word.begin(), word.end());
        const int p = punct(rng);
        out.push_back(p == 0 ? '\n' : p == 1 ? '.' : p == 2 ? ',' : ' ');
    }
    // The loop can overshoot by up to one word and its separator, so the tail is cut back to
    // exactly size; size 0 skips the loop and returns empty.
    out.resize(size);
    return out;
}

// Code-like binary: little-endian words with small increments, short opcode patterns, zero runs.
bytes binary(size_t size, std::mt19937& rng)
{
    bytes out;
    // Grows by 1..64 for each word written, and words are stored low byte first, so neighbouring
    // words mostly share their upper bytes.
    uint32_t value = 0x401000;
    std::uniform_int_distribution<int> kind(0, 9), step(1, 64);
    while (out.size() < size) {
        // kind is 0..9: 0 (1 in 10) adds a zero run of 1..64 bytes, 1 and 2 (2 in 10) add the
        // fixed 9-byte pattern, and 3..9 (7 in 10) add a 4-byte word.
        switch (kind(rng)) {
        case 0:
            out.insert(out.end(), static_cast<size_t>(step(rng)), 0);
            break;
        case 1:
        case 2: {
            static const uint8_t prologue[] = {0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x10, 0x53, 0x56, 0x57};
            out.insert(out.end(), prologue, prologue + sizeof prologue);
            break;
        }
        default:
            value += static_cast<uint32_t>(step(rng));
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    }
    out.resize(size);
    return out;
}

// Runs of 1..600 copies of one random byte; runs longer than DEFLATE's 258-byte match limit must
// be split across several matches.
bytes runs(size_t size, std::mt19937& rng)
{
    bytes out;
    std::uniform_int_distribution<int> length(1, 600), value(0, 255);
    while (out.size() < size)
        out.insert(out.end(), static_cast<size_t>(length(rng)), static_cast<uint8_t>(value(rng)));
    out.resize(size);
    return out;
}

bytes random_bytes(size_t size, std::mt19937& rng)
{
    bytes out(size);
    for (auto& b : out)
        b = static_cast<uint8_t>(rng());
    return out;
}

// Geometric symbol frequencies give Huffman codes of up to 15 bits.
bytes skewed(size_t size, std::mt19937& rng)
{
    // With p = 0.45, value k has probability 0.45 * 0.55^k: 0 comes up about 45%, 1 about 25%, 2
    // about 14%; the rare values of 256 and above are folded back by % 256.
    std::geometric_distribution<int> symbol(0.45);
    bytes out(size);
    for (auto& b : out)
        b = static_cast<uint8_t>(symbol(rng) % 256);
    return out;
}

std::vector<corpus_item> corpus()
{
    // A fixed seed makes every call build identical data, and the items draw from one generator in
    // order, so reordering them changes their contents.
    std::mt19937 rng(20240611);
    return {
        {"empty", {}},
        {"one byte", {'x'}},
        {"text", text(100000, rng)},
        {"binary", binary(90000, rng)},
        {"runs", runs(70000, rng)},
        {"random", random_bytes(70000, rng)},
        {"skewed", skewed(80000, rng)},
        {"short text", text(300, rng)},
    };
}

bytes zlib_raw(const bytes& data, int level, int strategy)
{
    z_stream z{};
    // Window bits of -15 select raw DEFLATE with no zlib header or checksum and a 32 KiB window;
    // memLevel is 8.
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
    // deflateBound plus slack lets the single Z_FINISH call complete; if it did not, the EXPECT
    // records the failure and the stream is still truncated to total_out.
    bytes out(deflateBound(&z, data.size()) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

bytes zopfli_raw(const bytes& data)
{
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    // Five iterations bound the time zopfli spends on the larger items.
    options.numiterations = 5;
    unsigned char* out = nullptr;
    size_t out_size = 0;
    // ZopfliCompress appends to out, so it starts null with size 0; the buffer it allocates is
    // copied and then released with std::free.
    ZopfliCompress(&options, ZOPFLI_FORMAT_DEFLATE, data.data(), data.size(), &out, &out_size);
    bytes result(out, out + out_size);
    std::free(out);
    return result;
}

void check_stream(const bytes& original, const bytes& stream)
{
    // Bytes after the stream are never consumed.
    bytes input = stream;
    // Eight bytes are appended after the stream; in_len must come back as the stream size alone.
    input.insert(input.end(), {0xFF, 0x00, 0x5A, 0xC3, 0x81, 0x18, 0x7E, 0xE7});
    // One byte beyond the original keeps out.data() pointing at real storage even for the empty
    // item.
    bytes out(original.size() + 1);

    // Both lengths are in/out: capacity and available input on entry, bytes written and consumed
    // on return.
    size_t out_len = original.size(), in_len = input.size();
    ASSERT_EQ(raw_inflate(out.data(), out_len, input.data(), in_len), inflate_ok);
    ASSERT_EQ(out_len, original.size());
    EXPECT_EQ(in_len, stream.size());
    EXPECT_TRUE(std::equal(original.begin(), original.end(), out.begin()));

    // Skipped for the empty item, where size() - 1 would wrap; a positive result must leave both
    // counts as they were passed.
    if (!original.empty()) {
        out_len = original.size() - 1;
        in_len = input.size();
        EXPECT_EQ(raw_inflate(out.data(), out_len, input.data(), in_len), inflate_output_full);
        EXPECT_EQ(out_len, original.size() - 1);
        EXPECT_EQ(in_len, input.size());
    }
    out_len = original.size();
    // Every DEFLATE stream has at least one byte, so this never wraps; no trailing bytes are
    // given, so the stream really ends early.
    in_len = stream.size() - 1;
    EXPECT_EQ(raw_inflate(out.data(), out_len, stream.data(), in_len), inflate_input_short);
    EXPECT_EQ(in_len, stream.size() - 1);
}

TEST(raw_inflate_corpus, zlib_levels_and_strategies)
{
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (const auto& item : corpus()) {
        for (int level = 0; level <= 9; ++level) {
            for (int strategy : strategies) {
                // Level 6 runs all five strategies and the other levels only the default: 10 + 4 =
                // 14 streams per item.
                if (strategy != Z_DEFAULT_STRATEGY && level != 6)
                    continue;
                SCOPED_TRACE(testing::Message() << item.label << " level " << level << " strategy " << strategy);
                check_stream(item.data, zlib_raw(item.data, level, strategy));
            }
        }
    }
}

// Read in pieces and written through a sliding window, each stream gives the same bytes, the same
// consumed count and the same failures as decoded whole: small pieces of every size, and larger ones.
TEST(raw_inflate_corpus, in_pieces)
{
    std::vector<size_t> pieces;
    for (size_t piece = 1; piece <= 8; ++piece)
        pieces.push_back(piece);
    // 1 << 20 is larger than every stream here, so that size hands over the whole stream at once.
    for (size_t piece : {61, 1023, 1024, 4096, 65521, 1 << 20})
        pieces.push_back(piece);
    for (const auto& item : corpus()) {
        for (int level : {0, 1, 6, 9}) {
            const bytes stream = zlib_raw(item.data, level, Z_DEFAULT_STRATEGY);
            for (size_t piece : pieces) {
                // The smallest window slides at nearly every symbol: only with larger pieces.
                for (size_t room : {inflate_stream_room, size_t{1000}, size_t{65536}}) {
                    // With this filter, pieces 1..8 and 61 skip the smallest room, while 1023 and
                    // larger use it.
                    if (room == inflate_stream_room && piece < 1023)
                        continue;
                    SCOPED_TRACE(testing::Message() << item.label << " level " << level << " piece " << piece << " room " << room);
                    // The capacity is exactly the original size, so a correct decode fills it
                    // completely.
                    pieces_outcome o = inflate_in_pieces(stream.data(), stream.size(), item.data.size(), piece, room);
                    ASSERT_EQ(o.result, inflate_ok);
                    EXPECT_EQ(o.consumed, stream.size());
                    ASSERT_TRUE(o.out == item.data);
                    // The failure cases run only for non-empty items, pieces of 1..8 bytes and
                    // room 1000; for the empty item the capacity minus one would wrap.
                    if (item.data.empty() || piece > 8 || room != 1000)
                        continue;
                    EXPECT_EQ(inflate_in_pieces(stream.data(), stream.size(), item.data.size() - 1, piece, room).result,
                              inflate_output_full);
                    EXPECT_EQ(inflate_in_pieces(stream.data(), stream.size() - 1, item.data.size(), piece, room).result,
                              inflate_input_short);
                }
            }
        }
    }
}

TEST(raw_inflate_corpus, zopfli)
{
    for (const auto& item : corpus()) {
        SCOPED_TRACE(item.label);
        // zopfli's raw DEFLATE output gets the same three checks as zlib's.
        check_stream(item.data, zopfli_raw(item.data));
    }
}

}  // namespace
