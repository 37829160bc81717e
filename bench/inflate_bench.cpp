// Speed of raw_inflate against zlib's inflate, in one process, on the files named on the command
// line. Each file is deflated here (raw DEFLATE, zlib level 9); both decoders must give it back
// byte for byte, then they are timed in turns: each round times a batch of decodes with one and
// then with the other (the order alternates), so that a machine busy with other work slows both
// alike. One line per file gives the medians over the rounds and "ratio", ours over zlib's speed.
//
//   inflate_bench [--rounds N] FILE...        timing (natively, and as inflate_bench.exe under Wine)
//   inflate_bench --decoder ours|zlib FILE    one decode of each file by one decoder, for counting
//                                             instructions (valgrind --tool=callgrind
//                                             --toggle-collect='*decode_ours*' or '*decode_zlib*')
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "package/raw_inflate.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <time.h>
#endif

namespace {

using bytes = std::vector<uint8_t>;

double seconds_now()
{
#if defined(_WIN32)
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
#else
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
}

bool read_file(const char* path, bytes& data)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        data.insert(data.end(), buffer, buffer + got);
    std::fclose(file);
    return true;
}

bytes deflate_raw(const bytes& data)
{
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        std::abort();
    bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        std::abort();
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Both answer whether the whole stream decoded into exactly out.size() bytes.
__attribute__((noinline)) bool decode_ours(const bytes& stream, bytes& out)
{
    size_t out_len = out.size(), in_len = stream.size();
    return raw_inflate(out.data(), out_len, stream.data(), in_len) == inflate_ok && out_len == out.size() &&
           in_len == stream.size();
}

__attribute__((noinline)) bool decode_zlib(const bytes& stream, bytes& out)
{
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    const bool whole = result == Z_STREAM_END && z.total_out == out.size() && z.total_in == stream.size();
    inflateEnd(&z);
    return whole;
}

using decoder = bool (*)(const bytes&, bytes&);

// Seconds for one decode, over a batch of `times`.
double time_batch(decoder decode, const bytes& stream, bytes& out, unsigned times)
{
    const double start = seconds_now();
    for (unsigned i = 0; i < times; ++i)
        if (!decode(stream, out))
            std::abort();
    return (seconds_now() - start) / times;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string base_name(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int usage()
{
    std::fprintf(stderr, "usage: inflate_bench [--rounds N] FILE...\n       inflate_bench --decoder ours|zlib FILE...\n");
    return 2;
}

int run(const std::vector<std::string>& args)
{
    unsigned rounds = 15;
    std::string only;
    std::vector<const char*> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--rounds" && i + 1 < args.size())
            rounds = static_cast<unsigned>(std::max(1, std::atoi(args[++i].c_str())));
        else if (arg == "--decoder" && i + 1 < args.size())
            only = args[++i];
        else if (arg.rfind("--", 0) == 0)
            return usage();
        else
            files.push_back(arg.c_str());
    }
    if (files.empty() || !(only.empty() || only == "ours" || only == "zlib"))
        return usage();

    for (const char* path : files) {
        bytes data;
        if (!read_file(path, data)) {
            std::fprintf(stderr, "cannot read %s\n", path);
            return 1;
        }
        const bytes stream = deflate_raw(data);
        bytes out(data.size());
        if (!only.empty()) {
            if (!(only == "ours" ? decode_ours : decode_zlib)(stream, out) || out != data) {
                std::fprintf(stderr, "%s: %s does not give the file back\n", path, only.c_str());
                return 1;
            }
            continue;
        }
        for (decoder decode : {decode_ours, decode_zlib}) {
            std::fill(out.begin(), out.end(), uint8_t{0});
            if (!decode(stream, out) || out != data) {
                std::fprintf(stderr, "%s: %s does not give the file back\n", path,
                             decode == decode_ours ? "raw_inflate" : "zlib");
                return 1;
            }
        }

        // A batch lasts about 20 ms, long enough for the timer, short enough to interleave often.
        const double once = std::max(time_batch(decode_ours, stream, out, 1), 1e-7);
        const unsigned times = static_cast<unsigned>(std::clamp(0.02 / once, 1.0, 1e6));
        std::vector<double> ours, theirs, ratios;
        for (unsigned round = 0; round < rounds; ++round) {
            double a = 0, b = 0;
            if (round % 2 == 0) {
                a = time_batch(decode_ours, stream, out, times);
                b = time_batch(decode_zlib, stream, out, times);
            } else {
                b = time_batch(decode_zlib, stream, out, times);
                a = time_batch(decode_ours, stream, out, times);
            }
            ours.push_back(a);
            theirs.push_back(b);
            ratios.push_back(b / a);
        }
        const double mb = static_cast<double>(data.size()) / 1e6;
        std::sort(ratios.begin(), ratios.end());
        // msvcrt's printf (the Windows build's) has no %zu.
        std::printf("%-24s %10lu bytes (deflated %9lu)  ours %7.1f MB/s  zlib %7.1f MB/s  ratio %.2f (rounds %u, %.2f-%.2f)\n",
                    base_name(path).c_str(), static_cast<unsigned long>(data.size()),
                    static_cast<unsigned long>(stream.size()), mb / median(ours), mb / median(theirs), median(ratios),
                    rounds, ratios.front(), ratios.back());
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

#if defined(_WIN32)
// The Windows build's entry point takes the command line in UTF-16; the paths go to fopen in the
// ANSI code page.
int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        char narrow[1024] = {};
        WideCharToMultiByte(CP_ACP, 0, argv[i], -1, narrow, sizeof narrow - 1, nullptr, nullptr);
        args.push_back(narrow);
    }
    return run(args);
}
#else
int main(int argc, char** argv)
{
    return run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
