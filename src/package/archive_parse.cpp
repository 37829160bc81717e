#include "package/archive_parse.h"

#include <cstdlib>
#include <cstring>

#include "package/archive_format.h"
#include "package/little_endian.h"
#include "package/raw_inflate.h"

namespace {

using namespace archive_format;

// The archive is read in one piece; a few megabytes as shipped. Anything near the 32-bit entry
// offsets or the address space of the 32-bit process is refused as malformed.
constexpr uint64_t max_archive_size = uint64_t{1} << 30;

// No DEFLATE stream yields more than 258 bytes for two bits (a one-bit length code and a one-bit
// distance code), so a decoded size beyond this bound can never be reached.
constexpr uint64_t max_inflate_ratio = 1032;

constexpr size_t dos_header_size = 64;
constexpr size_t dos_new_header_field = 0x3C;
constexpr size_t nt_signature_and_file_header = 4 + 20;
constexpr size_t optional_header_size_field = 4 + 16;
constexpr uint16_t pe32_magic = 0x10B;
constexpr uint16_t pe32_plus_magic = 0x20B;
constexpr uint32_t security_directory = 4;
constexpr size_t data_directory_size = 8;
constexpr size_t max_optional_prefix = 112 + (security_directory + 1) * data_directory_size;
constexpr uint32_t certificate_alignment = 8;

// Sizing a string aborts the process when memory runs out (no exceptions); ask the heap first.
bool try_resize(std::string& text, uint64_t size)
{
    if (size > text.max_size())
        return false;
    void* probe = std::malloc(static_cast<size_t>(size) + 1);
    if (!probe)
        return false;
    std::free(probe);
    text.resize(static_cast<size_t>(size));
    return true;
}

bool report_find_end_marker(api_error_cb* cb)
{
    VX_REPORT(cb, "$ArchiveFindEndMarker", check_failed);
    return false;
}

bool report_read_index(api_error_cb* cb)
{
    VX_REPORT(cb, "$ArchiveReadIndex", check_failed);
    return false;
}

// The tail window ends at the end of the file, or at a certificate table that runs exactly to
// the end of the file and starts on its 8-byte boundary with room for a whole window before it.
bool find_window_end(byte_source& source, certificate_table& table, uint64_t& window_end, api_error_cb* cb)
{
    if (!read_certificate_table(source, table))
        return false;
    window_end = source.size();
    if (!table.present)
        return true;
    if (uint64_t{table.offset} + table.size != source.size() || table.offset % certificate_alignment != 0 ||
        table.offset < tail_window_size)
        return report_find_end_marker(cb);
    window_end = table.offset;
    return true;
}

// Before a certificate table only the padding to its 8-byte boundary may follow the end marker.
bool only_padding_after(const uint8_t* window, size_t marker)
{
    const size_t tail = marker + end_marker_size;
    if (tail_window_size - tail >= certificate_alignment)
        return false;
    for (size_t i = tail; i < tail_window_size; ++i)
        if (window[i] != 0)
            return false;
    return true;
}

}  // namespace

bool memory_source::read_at(uint64_t offset, void* buffer, size_t count)
{
    if (offset > size_ || count > size_ - offset)
        return false;
    if (count != 0)
        std::memcpy(buffer, data_ + offset, count);
    return true;
}

bool read_certificate_table(byte_source& source, certificate_table& table)
{
    table = certificate_table{};
    const uint64_t size = source.size();
    uint8_t dos[dos_header_size];
    if (size < dos_header_size)
        return true;
    if (!source.read_at(0, dos, sizeof dos))
        return false;
    if (dos[0] != 'M' || dos[1] != 'Z')
        return true;

    const uint64_t nt = le32(dos + dos_new_header_field);
    if (nt > size || size - nt < nt_signature_and_file_header)
        return true;
    uint8_t head[nt_signature_and_file_header];
    if (!source.read_at(nt, head, sizeof head))
        return false;
    if (std::memcmp(head, "PE\0\0", 4) != 0)
        return true;

    const uint64_t optional = nt + nt_signature_and_file_header;
    uint64_t available = le16(head + optional_header_size_field);
    if (available > max_optional_prefix)
        available = max_optional_prefix;
    if (available > size - optional)
        available = size - optional;
    uint8_t header[max_optional_prefix] = {};
    if (!source.read_at(optional, header, static_cast<size_t>(available)))
        return false;
    if (available < 2)
        return true;

    size_t count_at = 0, directories_at = 0;
    switch (le16(header)) {
    case pe32_magic:
        count_at = 92;
        directories_at = 96;
        break;
    case pe32_plus_magic:
        count_at = 108;
        directories_at = 112;
        break;
    default:
        return true;
    }
    const size_t entry_at = directories_at + security_directory * data_directory_size;
    if (available < entry_at + data_directory_size || le32(header + count_at) <= security_directory)
        return true;
    table.offset = le32(header + entry_at);
    table.size = le32(header + entry_at + 4);
    table.present = table.offset != 0 || table.size != 0;
    return true;
}

size_t find_end_marker(const uint8_t* window, size_t size)
{
    if (size < end_marker_size)
        return size;
    // Every position where the whole marker fits, the last one included: an unsigned package ends
    // with its marker, and it must be found there too.
    for (size_t pos = 0; pos + end_marker_size <= size; ++pos)
        if (window[pos] == '-' && std::memcmp(window + pos, end_marker, end_marker_size) == 0)
            return pos;
    return size;
}

bool locate_archive(byte_source& source, archive_location& location, api_error_cb* cb)
{
    const uint64_t size = source.size();
    if (size < tail_window_size) {
        VX_REPORT(cb, "$ArchiveCheckSize", check_failed, static_cast<unsigned long>(size));
        return false;
    }
    certificate_table table;
    uint64_t window_end = 0;
    if (!find_window_end(source, table, window_end, cb))
        return false;

    const uint64_t window_offset = window_end - tail_window_size;
    std::vector<uint8_t> window(tail_window_size);
    if (!source.read_at(window_offset, window.data(), window.size()))
        return false;
    const size_t marker = find_end_marker(window.data(), window.size());
    if (marker == window.size() || marker < start_field_size)
        return report_find_end_marker(cb);
    if (table.present && !only_padding_after(window.data(), marker))
        return report_find_end_marker(cb);

    const uint64_t start = le32(window.data() + marker - start_field_size);
    const uint64_t start_field = window_offset + marker - start_field_size;
    if (start > start_field)
        return report_read_index(cb);
    location.start = start;
    location.length = start_field - start;
    return true;
}

bool parse_archive_entry(const std::string& image, size_t& pos, file_index_entry& entry)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.data());
    const size_t end = image.size();
    if (pos >= end)
        return false;
    const size_t name_length = bytes[pos++];
    if (name_length < 1 || name_length > max_name_length || end - pos < name_length)
        return false;
    entry = file_index_entry{};
    entry.name.assign(bytes + pos, bytes + pos + name_length);
    pos += name_length;
    if (end - pos < entry_header_fixed - 1)
        return false;
    entry.kind = bytes[pos];
    entry.stored_size = le32(bytes + pos + 1);
    entry.decoded_size = le32(bytes + pos + 5);
    pos += entry_header_fixed - 1;
    if (entry.kind == kind_stored && entry.decoded_size != entry.stored_size)
        return false;
    if (entry.kind == kind_deflated && entry.decoded_size < entry.stored_size)
        return false;
    if (entry.kind != kind_stored && entry.kind != kind_deflated)
        return false;
    if (end - pos < entry.stored_size)
        return false;
    entry.data_offset = static_cast<uint32_t>(pos);
    pos += entry.stored_size;
    return true;
}

bool parse_archive_entries(const std::string& image, std::vector<file_index_entry>& entries)
{
    size_t pos = 0;
    while (pos < image.size()) {
        file_index_entry entry;
        if (!parse_archive_entry(image, pos, entry))
            return false;
        entries.push_back(std::move(entry));
    }
    return true;
}

bool load_archive(byte_source& source, file_index& index, api_error_cb* cb)
{
    archive_location location;
    if (!locate_archive(source, location, cb))
        return false;
    if (location.length > max_archive_size)
        return report_read_index(cb);
    std::string image;
    if (!try_resize(image, location.length)) {
        VX_REPORT(cb, "$malloc", check_failed, static_cast<unsigned long>(location.length));
        return false;
    }
    if (!image.empty() && !source.read_at(location.start, &image[0], image.size()))
        return false;
    std::vector<file_index_entry> entries;
    if (!parse_archive_entries(image, entries))
        return report_read_index(cb);
    // Image and entries are replaced together: entries from an earlier load would point into an
    // image that is gone.
    index.image = std::move(image);
    index.entries = std::move(entries);
    return true;
}

bool extract_file(const file_index& index, const std::wstring& name, std::string& out, api_error_cb* cb)
{
    out.clear();
    for (const auto& entry : index.entries) {
        if (entry.name == name)
            return extract_entry(index, entry, out, cb);
    }
    VX_REPORT(cb, "$ExtractFile", check_failed, name);
    return false;
}

bool extract_entry(const file_index& index, const file_index_entry& entry, std::string& out, api_error_cb* cb)
{
    out.clear();
    const auto* data = reinterpret_cast<const uint8_t*>(index.image.data()) + entry.data_offset;
    if (entry.kind == kind_stored) {
        out.assign(reinterpret_cast<const char*>(data), entry.stored_size);
        return true;
    }

    // A decoded size no stream of this length can reach is decoded into the reachable bound:
    // the decoder then answers exactly as it would with the full buffer, without its memory.
    uint64_t capacity = entry.decoded_size;
    const uint64_t reachable = uint64_t{entry.stored_size} * max_inflate_ratio;
    if (capacity > reachable)
        capacity = reachable;
    if (!try_resize(out, capacity)) {
        VX_REPORT(cb, "$malloc", check_failed, static_cast<unsigned long>(capacity));
        return false;
    }
    size_t written = out.size();
    size_t consumed = entry.stored_size;
    const int result = raw_inflate(reinterpret_cast<uint8_t*>(&out[0]), written, data, consumed);
    if (result != inflate_ok) {
        out.clear();
        VX_REPORT(cb, "$ExtractFile", check_failed_2, entry.name);
        return false;
    }
    if (written != entry.decoded_size || consumed != entry.stored_size) {
        out.clear();
        VX_REPORT(cb, "$ExtractFile", check_failed_3, entry.name);
        return false;
    }
    return true;
}
