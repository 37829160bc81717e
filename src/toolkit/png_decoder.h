#pragma once
// Decoder of the PNG images the program carries as its own artwork: 8-bit truecolour, with or
// without alpha, not interlaced, each image data chunk holding one complete zlib stream. Anything
// else is rejected rather than half-shown. Needs no Windows header.
#include <cstddef>
#include <cstdint>
#include <memory>

// One allocation: this header, then height rows of one filter-type byte followed by channels x
// width bytes (R, G, B and for 4 channels A), top to bottom, unfiltered. The size is
// offsetof(rows) + (channels x width + 1) x height + 2, i.e. (channels x width + 1) x height + 11.
struct png_image {
    uint32_t width;
    uint32_t height;
    uint8_t channels;  // 3 or 4
    uint8_t rows[1];
};

void free_png_image(png_image* image);
struct png_image_deleter {
    void operator()(png_image* image) const { free_png_image(image); }
};
using png_image_ptr = std::unique_ptr<png_image, png_image_deleter>;

// Bytes of one row, the filter-type byte included.
size_t png_row_stride(const png_image& image);
// The first row; the rows follow each other without gaps.
uint8_t* png_image_rows(png_image& image);
const uint8_t* png_image_rows(const png_image& image);

// Reads count bytes into destination, or skips them when destination is null. False when fewer
// than count bytes are left.
using png_read_fn = bool (*)(void* source, uint8_t* destination, size_t count);

// A cursor over bytes in memory: a read of more bytes than remain fails and consumes nothing.
struct png_memory_source {
    const uint8_t* data;
    size_t remaining;
};
[[nodiscard]] bool png_memory_read(void* source, uint8_t* destination, size_t count);

// The decoded image, or null for a short or malformed file or one outside the accepted kinds.
[[nodiscard]] png_image_ptr decode_png(png_read_fn read, void* source);
