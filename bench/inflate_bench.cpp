// Output throughput (MB/s) of raw_inflate on realistic streams: executables and text.
//
// Native build (VX_BENCH_AGAINST_ZLIB): compresses every file named on the command line with
// zlib (raw DEFLATE, levels 1, 6 and 9), times raw_inflate and zlib's inflate on each stream with
// Google Benchmark and prints the ratio. --write-streams=DIR also writes the streams as
// DIR/<file>.L<level>.deflate for the Windows build.
//
// Windows build: times raw_inflate alone on the .deflate files named on the command line with a
// small loop of its own, so that it runs under Wine.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "package/raw_inflate.h"

namespace {

using bytes = std::vector<uint8_t>;

bool read_file(FILE* file, bytes& data)
{
    if (!file)
        return false;
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        data.insert(data.end(), buffer, buffer + got);
    std::fclose(file);
    return true;
}

bool decode(const bytes& stream, bytes& out)
{
    size_t out_len = out.size(), in_len = stream.size();
    return raw_inflate(out.data(), out_len, stream.data(), in_len) == inflate_ok && out_len == out.size();
}

std::string base_name(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

#if defined(VX_BENCH_AGAINST_ZLIB)

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <map>

namespace {

bytes zlib_deflate(const bytes& data, int level)
{
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    bytes out(deflateBound(&z, data.size()) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

bool zlib_inflate(const bytes& stream, bytes& out)
{
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return result == Z_STREAM_END && z.total_out == out.size();
}

struct stream_case {
    std::string name;
    bytes stream;
    size_t size;
};

// Keeps each benchmark's output rate so that the ratios can be printed at the end.
class rate_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const auto rate = run.counters.find("bytes_per_second");
            if (rate != run.counters.end())
                rates[run.benchmark_name()] = rate->second.value / 1e6;
        }
    }
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::string write_dir;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--write-streams=", 0) == 0)
            write_dir = arg.substr(16);
        else
            files.push_back(arg);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s [benchmark options] [--write-streams=DIR] FILE...\n", argv[0]);
        return 2;
    }

    std::vector<stream_case> cases;
    std::map<std::string, int> seen;  // two files of one name (a 32- and a 64-bit build) get numbered
    for (const auto& path : files) {
        std::string label = base_name(path);
        if (const int n = ++seen[label]; n > 1)
            label += "#" + std::to_string(n);
        bytes data;
        if (!read_file(std::fopen(path.c_str(), "rb"), data)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        for (int level : {1, 6, 9}) {
            stream_case c{label + ".L" + std::to_string(level), zlib_deflate(data, level), data.size()};
            if (!write_dir.empty()) {
                FILE* out = std::fopen((write_dir + "/" + c.name + ".deflate").c_str(), "wb");
                if (!out || std::fwrite(c.stream.data(), 1, c.stream.size(), out) != c.stream.size())
                    return 1;
                std::fclose(out);
            }
            cases.push_back(std::move(c));
        }
    }

    for (const auto& c : cases) {
        const stream_case* p = &c;
        benchmark::RegisterBenchmark(("raw_inflate/" + c.name).c_str(), [p](benchmark::State& state) {
            bytes out(p->size);
            for (auto _ : state)
                if (!decode(p->stream, out))
                    state.SkipWithError("raw_inflate failed");
            state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(p->size));
        });
        benchmark::RegisterBenchmark(("zlib/" + c.name).c_str(), [p](benchmark::State& state) {
            bytes out(p->size);
            for (auto _ : state)
                if (!zlib_inflate(p->stream, out))
                    state.SkipWithError("inflate failed");
            state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(p->size));
        });
    }
    rate_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-40s %12s %12s %12s %8s\n", "stream", "size", "raw_inflate", "zlib", "ratio");
    for (const auto& c : cases) {
        const double mine = reporter.rates["raw_inflate/" + c.name];
        const double theirs = reporter.rates["zlib/" + c.name];
        std::printf("%-40s %12zu %9.0f MB/s %7.0f MB/s %8.2f\n", c.name.c_str(), c.size, mine, theirs,
                    theirs > 0 ? mine / theirs : 0.0);
    }
    return 0;
}

#else  // the Windows build: no zlib, no Google Benchmark

#include <windows.h>

namespace {

// The decoded size, found by growing the output until the stream fits.
bool decoded_size(const bytes& stream, size_t& size)
{
    for (size_t capacity = 4 * stream.size() + 1024;; capacity *= 2) {
        bytes out(capacity);
        size_t out_len = capacity, in_len = stream.size();
        const int result = raw_inflate(out.data(), out_len, stream.data(), in_len);
        if (result == inflate_ok) {
            size = out_len;
            return true;
        }
        if (result != inflate_output_full || capacity > (size_t{1} << 30))
            return false;
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: inflate_bench FILE.deflate...\n");
        return 2;
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (int i = 1; i < argc; ++i) {
        const std::wstring wide = argv[i];
        const std::string name = base_name(std::string(wide.begin(), wide.end()));
        bytes stream;
        size_t size = 0;
        if (!read_file(_wfopen(argv[i], L"rb"), stream) || !decoded_size(stream, size)) {
            std::printf("%-40s cannot be decoded\n", name.c_str());
            continue;
        }
        bytes out(size);
        // Repeat for at least half a second, then report the mean.
        LARGE_INTEGER start, now;
        QueryPerformanceCounter(&start);
        uint64_t rounds = 0;
        double seconds = 0;
        do {
            if (!decode(stream, out))
                return 1;
            ++rounds;
            QueryPerformanceCounter(&now);
            seconds = static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
        } while (seconds < 0.5);
        // msvcrt's printf (the Windows build's) has no %zu.
        std::printf("%-40s %12lu bytes %9.0f MB/s\n", name.c_str(), static_cast<unsigned long>(size),
                    static_cast<double>(size) * static_cast<double>(rounds) / seconds / 1e6);
    }
    return 0;
}

#endif
