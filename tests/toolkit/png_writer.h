#pragma once
// Builds PNG files for the decoder tests: raw pixels filtered by the format's forward filters
// (so the decoder's inverse is held against an independent computation), compressed with the
// test DEFLATE writer, wrapped in zlib and chunks that can each be bent one way.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "package/deflate_writer.h"

namespace png_writer {

// Pixels of a test image, top to bottom, channels bytes each, no filter bytes.
struct raw_image {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t channels = 3;
    std::string pixels;
};

// Fixed-seed pixels that cross 255 often, so that every filter's additions wrap.
inline raw_image sample_image(uint32_t width, uint32_t height, uint8_t channels, uint32_t seed)
{
    raw_image image{width, height, channels, {}};
    uint32_t state = seed;
    for (size_t i = 0; i < size_t{width} * height * channels; ++i) {
        state = state * 1664525u + 1013904223u;
        image.pixels.push_back(static_cast<char>(state >> 24));
    }
    return image;
}

inline int paeth_predictor(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The filtered rows with their type bytes; types[y] for row y (the last type repeats). Predictors
// read the raw pixels, as an encoder does; a type above 4 is written with the bytes unchanged.
inline std::string filter_rows(const raw_image& image, const std::vector<uint8_t>& types)
{
    const size_t length = size_t{image.width} * image.channels;
    auto raw = [&](uint32_t y, size_t i) -> int { return static_cast<uint8_t>(image.pixels[y * length + i]); };
    std::string out;
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t type = types[y < types.size() ? y : types.size() - 1];
        out.push_back(static_cast<char>(type));
        for (size_t i = 0; i < length; ++i) {
            const int a = i >= image.channels ? raw(y, i - image.channels) : 0;
            const int b = y > 0 ? raw(y - 1, i) : 0;
            const int c = y > 0 && i >= image.channels ? raw(y - 1, i - image.channels) : 0;
            int predicted = 0;
            switch (type) {
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: predicted = paeth_predictor(a, b, c); break;
            default: break;
            }
            out.push_back(static_cast<char>(raw(y, i) - predicted));
        }
    }
    return out;
}

inline uint32_t crc32(const std::string& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : data) {
        crc ^= static_cast<uint8_t>(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline uint32_t adler32(const std::string& data)
{
    uint32_t a = 1, b = 0;
    for (char ch : data) {
        a = (a + static_cast<uint8_t>(ch)) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

inline std::string big_endian(uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// Stored blocks of at most 65535 bytes; an empty input gives one empty block.
inline std::string stored_deflate(const std::string& data)
{
    std::string out;
    size_t pos = 0;
    do {
        const size_t n = std::min<size_t>(65535, data.size() - pos);
        out += deflate_writer::stored_block(data.substr(pos, n), pos + n == data.size());
        pos += n;
    } while (pos < data.size());
    return out;
}

// Everything a test may bend; the defaults make a valid file.
struct png_spec {
    std::string signature = "\x89PNG\r\n\x1a\n";
    uint32_t ihdr_length = 13;
    uint32_t width = 0, height = 0;
    uint8_t depth = 8, colour = 2, compression = 0, filter = 0, interlace = 0;
    std::vector<std::string> row_parts;  // filtered rows: one zlib stream (one IDAT) per part
    std::function<std::string(const std::string&)> deflate = stored_deflate;
    uint8_t cmf = 0x78, flg = 0x01;
    size_t idat_pieces = 1;         // >1 cuts each zlib stream over this many IDAT chunks
    std::string before_idat;        // whole chunks placed after IHDR
    bool bad_crc = false, bad_adler = false;
};

inline std::string chunk(const std::string& type, const std::string& data, bool bad_crc = false)
{
    const uint32_t crc = crc32(type + data) ^ (bad_crc ? 0x5A5A5A5Au : 0u);
    return big_endian(static_cast<uint32_t>(data.size())) + type + data + big_endian(crc);
}

inline std::string zlib_stream(const png_spec& s, const std::string& data)
{
    const uint32_t adler = adler32(data) ^ (s.bad_adler ? 0x01010101u : 0u);
    return std::string{static_cast<char>(s.cmf), static_cast<char>(s.flg)} + s.deflate(data) + big_endian(adler);
}

inline std::string build(const png_spec& s)
{
    std::string ihdr = big_endian(s.width) + big_endian(s.height);
    ihdr += std::string{static_cast<char>(s.depth), static_cast<char>(s.colour), static_cast<char>(s.compression),
                        static_cast<char>(s.filter), static_cast<char>(s.interlace)};
    const uint32_t ihdr_crc = crc32("IHDR" + ihdr) ^ (s.bad_crc ? 1u : 0u);
    std::string png = s.signature + big_endian(s.ihdr_length) + "IHDR" + ihdr + big_endian(ihdr_crc);
    png += s.before_idat;
    for (const std::string& part : s.row_parts) {
        const std::string stream = zlib_stream(s, part);
        const size_t piece = (stream.size() + s.idat_pieces - 1) / s.idat_pieces;
        for (size_t pos = 0; pos < stream.size(); pos += piece)
            png += chunk("IDAT", stream.substr(pos, piece), s.bad_crc);
    }
    return png + chunk("IEND", "", s.bad_crc);
}

// A valid file of the image with the given filter types, in one IDAT.
inline png_spec spec_for(const raw_image& image, const std::vector<uint8_t>& types)
{
    png_spec s;
    s.width = image.width;
    s.height = image.height;
    s.colour = image.channels == 4 ? 6 : 2;
    s.row_parts = {filter_rows(image, types)};
    return s;
}

}  // namespace png_writer
