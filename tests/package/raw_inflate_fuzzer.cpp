// Fuzzes the raw DEFLATE decoder. Input: output capacity (u16, little-endian), then the stream.
// Checks the length rules of every result, that a decoded stream decodes the same again from
// exactly the bytes it consumed into exactly the bytes it wrote, and that every stream zlib
// decodes is decoded to the same bytes with the same consumption.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "package/raw_inflate.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// zlib's answer: true when the stream ends within capacity.
bool zlib_inflate(const uint8_t* in, size_t in_len, size_t capacity, std::vector<uint8_t>& out, size_t& consumed)
{
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        std::abort();
    out.assign(capacity + 1, 0);
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(in_len);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(capacity);
    const int result = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    consumed = z.total_in;
    inflateEnd(&z);
    return result == Z_STREAM_END;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t capacity = data[0] | (size_t{data[1]} << 8);
    const uint8_t* in = data + 2;
    const size_t in_size = size - 2;

    std::vector<uint8_t> out(capacity);
    size_t out_len = capacity, in_len = in_size;
    const int result = raw_inflate(out.data(), out_len, in, in_len);
    check(result >= inflate_distance_too_far && result <= inflate_input_short);
    if (result > 0) {
        check(out_len == capacity && in_len == in_size);
    } else {
        check(out_len <= capacity && in_len <= in_size);
    }

    if (result == inflate_ok) {
        std::vector<uint8_t> again(out_len);
        size_t again_out = out_len, again_in = in_len;
        check(raw_inflate(again.data(), again_out, in, again_in) == inflate_ok);
        check(again_out == out_len && again_in == in_len);
        check(out_len == 0 || std::memcmp(again.data(), out.data(), out_len) == 0);
        if (out_len > 0) {
            size_t short_out = out_len - 1, short_in = in_size;
            check(raw_inflate(again.data(), short_out, in, short_in) == inflate_output_full);
            check(short_out == out_len - 1 && short_in == in_size);
        }
    }

    std::vector<uint8_t> reference;
    size_t reference_in = 0;
    if (zlib_inflate(in, in_size, capacity, reference, reference_in)) {
        check(result == inflate_ok);
        check(reference.size() == out_len && reference_in == in_len);
        check(out_len == 0 || std::memcmp(reference.data(), out.data(), out_len) == 0);
    }
    return 0;
}
