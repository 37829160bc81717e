#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class api_error_cb;

// A random-access source of bytes: the package file in the setup program, a memory image in tests
// and fuzzers. Everything read is hostile until the archive has been parsed.
class byte_source {
public:
    byte_source() = default;
    byte_source(const byte_source&) = delete;
    byte_source& operator=(const byte_source&) = delete;
    virtual ~byte_source() = default;

    virtual uint64_t size() const = 0;
    // Exactly count bytes at offset. A failed read is reported by the source itself, to reporter.
    [[nodiscard]] virtual bool read_at(uint64_t offset, void* buffer, size_t count) = 0;

    // The callback of the operation under way: the source outlives any one of them.
    api_error_cb* reporter = nullptr;
};

// One entry of the package archive. Entries own no data: extraction reads it from the source.
struct file_index_entry {
    std::wstring name;
    uint32_t stored_size = 0;
    uint64_t data_offset = 0;  // of the first data byte, within the source
    uint8_t kind = 0;          // 0 stored, 1 raw DEFLATE
    uint32_t decoded_size = 0;
};

// The entries of the package archive in archive order, and where their data is read from: the
// package file stays open (and held against writers) for as long as the index lives.
struct file_index {
    byte_source* source = nullptr;
    std::unique_ptr<byte_source> owned;  // the source, when the index opened it
    std::vector<file_index_entry> entries;
};
