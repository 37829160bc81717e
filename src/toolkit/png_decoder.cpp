#include "toolkit/png_decoder.h"

#include <cstdlib>
#include <cstring>

#include "package/raw_inflate.h"
#include "toolkit/png_unfilter.h"

namespace {

constexpr uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr size_t header_size = 33;       // signature, IHDR length, type, data and CRC
constexpr uint32_t max_idat = 0x40000;   // our own artwork stays far below; more is damage
// Row bytes of the largest image accepted (a little under 4096 x 1024 with alpha): the artwork is
// small, and a header claiming more must not make us reserve gigabytes for data that never comes.
constexpr uint64_t max_row_bytes = 0x1000000;
constexpr size_t image_slack = offsetof(png_image, rows) + 2;

uint32_t big_endian(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

struct image_header {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t channels = 0;
    size_t row_bytes = 0;
};

bool parse_header(const uint8_t* h, image_header& out)
{
    if (std::memcmp(h, signature, sizeof signature) != 0)
        return false;
    if (big_endian(h + 8) != 13 || std::memcmp(h + 12, "IHDR", 4) != 0)
        return false;
    const uint8_t depth = h[24], colour = h[25];
    if (depth != 8 || (colour & 3) != 2 || h[26] != 0 || h[27] != 0 || h[28] != 0)
        return false;
    out.width = big_endian(h + 16);
    out.height = big_endian(h + 20);
    out.channels = (colour & 4) ? 4 : 3;
    if (out.width == 0 || out.height == 0)
        return false;
    // Bounded before multiplying: 4 x width + 1 fits 64 bits, the product with height may not,
    // and on the 32-bit target size_t would wrap long before.
    const uint64_t stride = uint64_t{out.channels} * out.width + 1;
    if (stride > max_row_bytes || out.height > max_row_bytes / stride)
        return false;
    out.row_bytes = static_cast<size_t>(stride * out.height);
    return true;
}

// Frees what it holds on every way out of the decoder.
struct byte_buffer {
    uint8_t* data = nullptr;
    size_t size = 0;
    byte_buffer() = default;
    byte_buffer(const byte_buffer&) = delete;
    byte_buffer& operator=(const byte_buffer&) = delete;
    ~byte_buffer() { std::free(data); }

    [[nodiscard]] bool reserve(size_t needed)
    {
        if (needed <= size)
            return true;
        void* grown = std::realloc(data, needed);
        if (!grown)
            return false;
        data = static_cast<uint8_t*>(grown);
        size = needed;
        return true;
    }
};

png_image_ptr allocate_image(const image_header& header)
{
    // Zeroed: rows the data does not reach are unfiltered (and shown) as zeros, not as garbage.
    auto* image = static_cast<png_image*>(std::calloc(1, header.row_bytes + image_slack));
    if (!image)
        return nullptr;
    image->width = header.width;
    image->height = header.height;
    image->channels = header.channels;
    return png_image_ptr(image);
}

bool zlib_header_ok(const uint8_t* data)
{
    // Method 8 (DEFLATE), a window of at most 32 KiB, and no preset dictionary; the check bits
    // add nothing the decoder would not find out anyway.
    return (data[0] & 0x0F) == 8 && (data[0] >> 4) <= 7 && (data[1] & 0x20) == 0;
}

struct decode_state {
    png_read_fn read;
    void* source;
    image_header header;
    byte_buffer work;
    png_image_ptr image;
    size_t written = 0;
};

// One IDAT chunk of length bytes: one complete zlib stream, decoded after what came before.
bool decode_idat(decode_state& s, uint32_t length)
{
    if (length > max_idat || length < 6)
        return false;
    if (!s.work.reserve(size_t{length} + 4) || !s.read(s.source, s.work.data, size_t{length} + 4))
        return false;
    if (!zlib_header_ok(s.work.data))
        return false;
    if (!s.image && !(s.image = allocate_image(s.header)))
        return false;
    size_t out_len = s.header.row_bytes - s.written;
    size_t in_len = length - 2;
    if (raw_inflate(png_image_rows(*s.image) + s.written, out_len, s.work.data + 2, in_len) != inflate_ok)
        return false;
    // The stream must end where the Adler-32 begins: a stream that goes on into the next chunk
    // is one we do not read.
    if (in_len != length - 6)
        return false;
    s.written += out_len;
    return true;
}

}  // namespace

void free_png_image(png_image* image) { std::free(image); }

size_t png_row_stride(const png_image& image) { return size_t{image.channels} * image.width + 1; }

uint8_t* png_image_rows(png_image& image) { return reinterpret_cast<uint8_t*>(&image) + offsetof(png_image, rows); }

const uint8_t* png_image_rows(const png_image& image)
{
    return reinterpret_cast<const uint8_t*>(&image) + offsetof(png_image, rows);
}

bool png_memory_read(void* source, uint8_t* destination, size_t count)
{
    auto* cursor = static_cast<png_memory_source*>(source);
    if (count > cursor->remaining)
        return false;
    if (destination && count)
        std::memcpy(destination, cursor->data, count);
    cursor->data += count;
    cursor->remaining -= count;
    return true;
}

png_image_ptr decode_png(png_read_fn read, void* source)
{
    decode_state s{read, source, {}, {}, nullptr, 0};
    uint8_t header[header_size];
    if (!read(source, header, sizeof header) || !parse_header(header, s.header))
        return nullptr;
    for (;;) {
        uint8_t chunk[8];
        if (!read(source, chunk, sizeof chunk))
            return nullptr;
        const uint32_t length = big_endian(chunk);
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0) {
            if (!decode_idat(s, length))
                return nullptr;
            continue;
        }
        // Two skips: length + 4 wraps for the largest lengths on the 32-bit target.
        if (!read(source, nullptr, length) || !read(source, nullptr, 4))
            return nullptr;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0)
            break;
    }
    if (!s.image || !png_unfilter(*s.image))
        return nullptr;
    return std::move(s.image);
}
