/*
 * Compresses with zlib at its best level and, when asked, with zopfli, keeping the shorter raw
 * DEFLATE stream. deflate_zlib always runs and fills out. zopfli competes only for a positive
 * iteration count and replaces out only when strictly shorter, so a tie keeps zlib's stream.
 */
#include "deflate_best.h"

#include <zlib.h>
#include <zopfli/zopfli.h>

#include <climits>
#include <cstdlib>

namespace {

constexpr int raw_window_bits = -15;  // negative: no zlib header or trailer
// 9 is the largest memLevel zlib accepts.
constexpr int zlib_mem_level = 9;

bool deflate_zlib(const std::string& data, std::string& out, api_error_cb* cb)
{
    z_stream stream{};
    int rc = deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, raw_window_bits, zlib_mem_level, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) {
        VX_REPORT(cb, "deflateInit2", static_cast<unsigned long>(rc));
        return false;
    }
    // deflateBound gives an output size that a single Z_FINISH call can complete, so one deflate
    // call suffices. Z_STREAM_END below confirms that the whole input was consumed.
    out.resize(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    rc = deflate(&stream, Z_FINISH);
    // out is trimmed to the bytes actually written, before deflateEnd releases the stream. On
    // failure out keeps that partial output and false is returned.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (rc != Z_STREAM_END) {
        VX_REPORT(cb, "deflate", static_cast<unsigned long>(rc));
        return false;
    }
    return true;
}

void deflate_zopfli(const std::string& data, int iterations, std::string& out)
{
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    options.numiterations = iterations;
    unsigned char* stream = nullptr;
    size_t stream_size = 0;
    // ZOPFLI_FORMAT_DEFLATE gives a bare stream, matching zlib's negative window bits, so the two
    // outputs are interchangeable.
    ZopfliCompress(&options, ZOPFLI_FORMAT_DEFLATE, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                   &stream, &stream_size);
    // The buffer allocated by ZopfliCompress is copied into out and then released with std::free.
    out.assign(reinterpret_cast<const char*>(stream), stream_size);
    std::free(stream);
}

}  // namespace

bool deflate_best(const std::string& data, const deflate_options& options, std::string& out, api_error_cb* cb)
{
    // zlib counts in uInt; the archive's own size fields are 32-bit anyway.
    if (data.size() > UINT_MAX) {
        VX_REPORT(cb, "$DeflateSize", check_failed, "%zu", data.size());
        return false;
    }
    if (!deflate_zlib(data, out, cb))
        return false;
    if (options.zopfli_iterations > 0) {
        std::string zopfli;
        deflate_zopfli(data, options.zopfli_iterations, zopfli);
        if (zopfli.size() < out.size())
            out.swap(zopfli);
    }
    return true;
}
