#pragma once
// Reading the package archive from any random-access source of bytes: the package file in the
// setup program, a memory image in tests and fuzzers. Everything read is hostile until the
// archive has been parsed: every offset and length is bounded by the real size first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "log/api_error.h"
#include "package/file_index.h"

class byte_source {
public:
    byte_source() = default;
    byte_source(const byte_source&) = delete;
    byte_source& operator=(const byte_source&) = delete;
    virtual ~byte_source() = default;

    virtual uint64_t size() const = 0;
    // Exactly count bytes at offset. A failed read is reported by the source itself.
    [[nodiscard]] virtual bool read_at(uint64_t offset, void* buffer, size_t count) = 0;
};

class memory_source : public byte_source {
public:
    memory_source(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint64_t size() const override { return size_; }
    [[nodiscard]] bool read_at(uint64_t offset, void* buffer, size_t count) override;

private:
    const uint8_t* data_;
    size_t size_;
};

// The PE security directory (data directory 4). Its first field is a file offset, not an RVA.
struct certificate_table {
    bool present = false;
    uint32_t offset = 0;
    uint32_t size = 0;
};

// Fills table from the PE headers. A file that is not a PE image, or whose optional header has
// no security directory, answers true with present == false. False only when a read fails.
[[nodiscard]] bool read_certificate_table(byte_source& source, certificate_table& table);

// Where the archive lies in the file: its first byte A and its length up to the start field.
struct archive_location {
    uint64_t start = 0;
    uint64_t length = 0;
};

// Finds the end marker and the archive start field. The tail window is the last 16384 bytes of
// the file, or, when the file has a certificate table, the 16384 bytes before the table; then
// the table must run exactly to the end of the file and only fewer than 8 zero bytes may stand
// between the end marker and the table. Authenticode leaves the certificate table out of the
// signed digest, so an end marker inside an enlarged table would let a foreign archive pass as
// signed. Reports $ArchiveCheckSize, $ArchiveFindEndMarker or $ArchiveReadIndex.
[[nodiscard]] bool locate_archive(byte_source& source, archive_location& location, api_error_cb* cb = nullptr);

// Position of the first end marker in the window (positions 0 to size - 16), or size when none.
size_t find_end_marker(const uint8_t* window, size_t size);

// The entry at pos of an archive image, by the entry rules of archive_format.h: pos moves past
// its data. False for a malformed entry and for one that runs past the end of the image (pos and
// entry are then unspecified).
[[nodiscard]] bool parse_archive_entry(const std::string& image, size_t& pos, file_index_entry& entry);

// The entries of an archive image, in archive order; false for any malformed entry and for
// entries that do not end exactly at the end of the image.
[[nodiscard]] bool parse_archive_entries(const std::string& image, std::vector<file_index_entry>& entries);

// Reads the archive into index.image and appends its entries: locate_archive, one read of the
// whole archive, parse_archive_entries (reported as $ArchiveReadIndex).
[[nodiscard]] bool load_archive(byte_source& source, file_index& index, api_error_cb* cb = nullptr);

// Clears out, then fills it with the bytes of the first entry named exactly name (case-sensitive).
// Reports $ExtractFile with the name: 12345 not found, 12346 the stream is broken or does not
// fit the decoded size, 12347 the stream decodes to fewer bytes or leaves input unused.
[[nodiscard]] bool extract_file(const file_index& index, const std::wstring& name, std::string& out,
                                api_error_cb* cb = nullptr);

// Clears out, then fills it with the bytes of entry, one of index.entries (duplicates of a name
// included). Reports $ExtractFile 12346 and 12347 with the entry's name, as extract_file does.
[[nodiscard]] bool extract_entry(const file_index& index, const file_index_entry& entry, std::string& out,
                                 api_error_cb* cb = nullptr);
