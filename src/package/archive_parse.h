#pragma once
// Reading the package archive from any random-access source of bytes (file_index.h): every offset
// and length is bounded by the real size first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "log/api_error.h"
#include "package/file_index.h"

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

// The entry at pos of the source, by the entry rules of archive_format.h: pos moves past its data.
// False for a malformed entry, for one that runs past end, and for a failed read (pos and entry
// are then unspecified).
[[nodiscard]] bool parse_archive_entry(byte_source& source, uint64_t& pos, uint64_t end, file_index_entry& entry);

// The most entries an archive may hold: each costs memory while the archive is read. More are
// reported as $ArchiveTooManyFiles with this number.
constexpr size_t max_archive_entries = 65536;

// Finds the archive in the source and appends its entries to index, whose source it becomes (the
// source must outlive the index): locate_archive, then each entry's header read in turn
// (a malformed one reported as $ArchiveReadIndex). The data stays in the source.
[[nodiscard]] bool load_archive(byte_source& source, file_index& index, api_error_cb* cb = nullptr);

// The first entry named exactly name (case-sensitive), or null.
const file_index_entry* find_entry(const file_index& index, const std::wstring& name);

// Receives an entry's bytes in order, in pieces of up to a few hundred kilobytes.
class byte_sink {
public:
    virtual bool write(const uint8_t* bytes, size_t size) = 0;

protected:
    ~byte_sink() = default;
};

// Reads the entry's data from the index's source in pieces and gives its bytes to sink as they
// are decoded, in bounded memory whatever the entry's sizes. Reports $ExtractFile 12346 (the
// stream is broken or does not fit the decoded size) and 12347 (it decodes to fewer bytes or
// leaves input unused) with the entry's name; a failed read is reported by the source, a failed
// write by the sink. The sink may have received part of the bytes when it fails.
[[nodiscard]] bool stream_entry(const file_index& index, const file_index_entry& entry, byte_sink& sink,
                                api_error_cb* cb = nullptr);

// Clears out, then fills it with the bytes of the first entry named exactly name (case-sensitive).
// Reports $ExtractFile with the name: 12345 not found, and the reports of extract_entry.
[[nodiscard]] bool extract_file(const file_index& index, const std::wstring& name, std::string& out,
                                api_error_cb* cb = nullptr);

// Clears out, then fills it with the bytes of entry (for small entries: the decoded size is held
// in memory; the heap is asked first, and "$malloc" reported when it has no room). Reports as
// stream_entry does.
[[nodiscard]] bool extract_entry(const file_index& index, const file_index_entry& entry, std::string& out,
                                 api_error_cb* cb = nullptr);
