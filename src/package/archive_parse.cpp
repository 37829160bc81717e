/*
 * Finds the package archive behind an executable image and reads or decodes its entries through a
 * byte_source. load_archive runs locate_archive, which reads the PE headers with
 * read_certificate_table to place a 16384-byte tail window and finds the end marker and start
 * field in it. It then runs read_entries, which parses entry headers with parse_archive_entry
 * until the archive's length is used up. extract_file finds an entry by name, extract_entry sizes
 * a string for it, and stream_entry passes it to copy_entry, which copies stored data or drives an
 * inflate_stream in decode_entry. The source's reporter points at the caller's callback only while
 * load_archive or stream_entry runs.
 */
#include "package/archive_parse.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "package/archive_format.h"
#include "package/little_endian.h"
#include "package/raw_inflate.h"

namespace {

using namespace archive_format;

// Entries are read and decoded through buffers of these sizes: the package file in pieces, the
// decoded bytes through a window that keeps the history matches reach back into.
constexpr size_t read_piece = 64u << 10;
// Decoded bytes pile up in this window; once its free room runs short, only the last
// inflate_history bytes are kept at its front, and the rest has already gone to the sink.
constexpr size_t window_size = inflate_history + (224u << 10);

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
// The part of the optional header worth reading: 112 + 5 * 8 = 152 bytes, enough to reach the end
// of the security entry in the larger PE32+ layout.
constexpr size_t max_optional_prefix = 112 + (security_directory + 1) * data_directory_size;
constexpr uint32_t certificate_alignment = 8;

// Sizing a string aborts the process when memory runs out (no exceptions); ask the heap first.
bool try_resize(std::string& text, uint64_t size)
{
    if (size > text.max_size())
        return false;
    // One byte more for the terminating null the string keeps; the max_size test keeps both the
    // cast and the +1 from wrapping. The probe is freed at once, so it only shows that the heap
    // could give such a block.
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
    // A failed read returns false without a report here; the source's reporter covers it.
    if (!read_certificate_table(source, table))
        return false;
    window_end = source.size();
    if (!table.present)
        return true;
    // Widened so that the sum of the two 32-bit fields cannot wrap. For a 100000-byte file, a
    // table at 96000 of 4000 bytes passes and puts the window at 79616..96000; the same table of
    // 3000 bytes fails.
    if (uint64_t{table.offset} + table.size != source.size() || table.offset % certificate_alignment != 0 ||
        table.offset < tail_window_size)
        return report_find_end_marker(cb);
    window_end = table.offset;
    return true;
}

// Before a certificate table only the padding to its 8-byte boundary may follow the end marker.
bool only_padding_after(const uint8_t* window, size_t marker)
{
    // find_end_marker keeps marker + 16 within the window, so tail never passes its end. A marker
    // at 16362 leaves 6 bytes, which must all be zero; one at 16360 leaves 8 and fails.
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

    // e_lfanew, the offset of the PE signature; nt > size is tested first so the subtraction
    // cannot wrap.
    const uint64_t nt = le32(dos + dos_new_header_field);
    if (nt > size || size - nt < nt_signature_and_file_header)
        return true;
    uint8_t head[nt_signature_and_file_header];
    if (!source.read_at(nt, head, sizeof head))
        return false;
    if (std::memcmp(head, "PE\0\0", 4) != 0)
        return true;

    const uint64_t optional = nt + nt_signature_and_file_header;
    // The declared optional-header size is capped at the 152 bytes needed and at what the file
    // holds; header starts zeroed, so bytes beyond a short read stay zero.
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
    // The magic picks the layout: the directory count at 92 or 108, and the first data directory
    // at 96 or 112.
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
    // For PE32 the security entry lies at 96 + 4 * 8 = 128, so at least 136 bytes must have been
    // read, and the count must list at least 5 directories.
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

    // window_end is at least 16384 here: either the file size passed the check above, or
    // find_window_end required a table offset that large.
    const uint64_t window_offset = window_end - tail_window_size;
    std::vector<uint8_t> window(tail_window_size);
    if (!source.read_at(window_offset, window.data(), window.size()))
        return false;
    const size_t marker = find_end_marker(window.data(), window.size());
    // A marker in the window's first 4 bytes leaves no room for the start field in front of it.
    if (marker == window.size() || marker < start_field_size)
        return report_find_end_marker(cb);
    if (table.present && !only_padding_after(window.data(), marker))
        return report_find_end_marker(cb);

    const uint64_t start = le32(window.data() + marker - start_field_size);
    // For an unsigned 1000000-byte file with the marker at 16368, the field sits at 983616 + 16364
    // = 999980, and a start of 900000 gives an archive length of 99980. A start past the field
    // would make the length negative.
    const uint64_t start_field = window_offset + marker - start_field_size;
    if (start > start_field)
        return report_read_index(cb);
    location.start = start;
    location.length = start_field - start;
    return true;
}

static bool read_entries(byte_source& source, const archive_location& location, file_index& index, api_error_cb* cb);
static bool copy_entry(byte_source& source, const file_index_entry& entry, byte_sink& sink, api_error_cb* cb);

bool parse_archive_entry(byte_source& source, uint64_t& pos, uint64_t end, file_index_entry& entry)
{
    // One read for the longest header; a shorter one at the end of the archive.
    uint8_t bytes[1 + max_name_length + entry_header_fixed - 1];
    if (pos >= end)
        return false;
    size_t have = end - pos < sizeof bytes ? static_cast<size_t>(end - pos) : sizeof bytes;
    if (!source.read_at(pos, bytes, have))
        return false;
    const size_t name_length = bytes[0];
    // L must be 1..128, and the read must hold the whole header of L + 10 bytes; with L = 5 that
    // is 15 bytes.
    if (name_length < 1 || name_length > max_name_length || have < 1 + name_length + entry_header_fixed - 1)
        return false;
    entry = file_index_entry{};
    entry.name.assign(bytes + 1, bytes + 1 + name_length);
    const uint8_t* fixed = bytes + 1 + name_length;
    entry.kind = fixed[0];
    entry.stored_size = le32(fixed + 1);
    entry.decoded_size = le32(fixed + 5);
    pos += name_length + entry_header_fixed;
    // A stored entry decodes to itself, so its sizes must match; a deflated one may not claim
    // fewer decoded bytes than it stores; any other kind is rejected.
    if (entry.kind == kind_stored && entry.decoded_size != entry.stored_size)
        return false;
    if (entry.kind == kind_deflated && entry.decoded_size < entry.stored_size)
        return false;
    if (entry.kind != kind_stored && entry.kind != kind_deflated)
        return false;
    if (end - pos < entry.stored_size)
        return false;
    entry.data_offset = pos;
    pos += entry.stored_size;
    return true;
}

bool load_archive(byte_source& source, file_index& index, api_error_cb* cb)
{
    // Reads made while loading report through cb; the reporter is cleared after success and
    // failure alike.
    source.reporter = cb;
    archive_location location;
    const bool ok = locate_archive(source, location, cb) && read_entries(source, location, index, cb);
    source.reporter = nullptr;
    return ok;
}

static bool read_entries(byte_source& source, const archive_location& location, file_index& index, api_error_cb* cb)
{
    std::vector<file_index_entry> entries;
    uint64_t pos = location.start;
    const uint64_t end = location.start + location.length;
    while (pos < end) {
        if (entries.size() == max_archive_entries) {
            VX_REPORT(cb, "$ArchiveTooManyFiles", check_failed, static_cast<unsigned long>(max_archive_entries));
            return false;
        }
        file_index_entry entry;
        if (!parse_archive_entry(source, pos, end, entry))
            return report_read_index(cb);
        entries.push_back(std::move(entry));
    }
    // The index changes only on success, and its entry list is replaced rather than extended; a
    // failure leaves it as it was.
    index.source = &source;
    index.entries = std::move(entries);
    return true;
}

const file_index_entry* find_entry(const file_index& index, const std::wstring& name)
{
    for (const auto& entry : index.entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

bool extract_file(const file_index& index, const std::wstring& name, std::string& out, api_error_cb* cb)
{
    out.clear();
    if (const file_index_entry* entry = find_entry(index, name))
        return extract_entry(index, *entry, out, cb);
    VX_REPORT(cb, "$ExtractFile", check_failed, name);
    return false;
}

namespace {

// Decodes in_pieces read from the source: the input buffer takes a piece behind what is left of
// the last one, the window gives its new bytes to the sink and keeps the history at each pause.
int decode_entry(byte_source& source, const file_index_entry& entry, byte_sink& sink, bool& clean_end)
{
    // in holds a whole piece plus room for input the stream has not yet consumed; both buffers are
    // allocated once per entry.
    std::vector<uint8_t> in(read_piece + inflate_stream_input), window(window_size);
    std::unique_ptr<inflate_stream> s(new inflate_stream);
    uint64_t offset = entry.data_offset, input_left = entry.stored_size, room_left = entry.decoded_size;
    size_t fresh = 0;
    s->at = {window.data(), window.data(), nullptr, nullptr, in.data(), in.data(), 0, 0};
    // Starting as paused makes the first pass deliver nothing and read the first piece before the
    // stream ever runs.
    int result = inflate_paused;
    for (;;) {
        size_t fill = static_cast<size_t>(s->at.out - window.data());
        // A failed write returns paused, which copy_entry treats as a failure the sink has already
        // reported.
        if (!sink.write(window.data() + fresh, fill - fresh))
            return inflate_paused;
        room_left -= fill - fresh;
        if (result != inflate_paused)
            break;
        const size_t kept = static_cast<size_t>(s->at.in_end - s->at.in);
        std::memmove(in.data(), s->at.in, kept);
        size_t add = in.size() - kept;
        if (add > input_left)
            add = static_cast<size_t>(input_left);
        if (!source.read_at(offset, in.data() + kept, add))
            return inflate_paused;
        offset += add;
        input_left -= add;
        s->at.in = in.data();
        s->at.in_end = in.data() + kept + add;
        s->input_after = input_left;

        // With too little free room the window restarts: its last inflate_history bytes move to
        // the front so that later matches can still reach them.
        if (window.size() - fill < inflate_stream_room) {
            std::memmove(window.data(), window.data() + fill - inflate_history, inflate_history);
            fill = inflate_history;
        }
        fresh = fill;
        // Output is capped by the free window and by the decoded bytes still owed: 1000 owed with
        // 200000 free allows 1000.
        const size_t here = room_left < window.size() - fill ? static_cast<size_t>(room_left) : window.size() - fill;
        s->at.out = window.data() + fill;
        s->at.out_end = s->at.out + here;
        s->room_after = room_left - here;
        result = s->run();
    }
    // A clean end needs exactly decoded_size bytes delivered, every stored byte read, and no input
    // left unused by the stream.
    clean_end = room_left == 0 && input_left == 0 && s->unused() == 0;
    return result;
}

}  // namespace

bool stream_entry(const file_index& index, const file_index_entry& entry, byte_sink& sink, api_error_cb* cb)
{
    index.source->reporter = cb;
    const bool ok = copy_entry(*index.source, entry, sink, cb);
    index.source->reporter = nullptr;
    return ok;
}

static bool copy_entry(byte_source& source, const file_index_entry& entry, byte_sink& sink, api_error_cb* cb)
{
    if (entry.kind == kind_stored) {
        // A stored entry is copied in 64 KiB pieces without decoding: 150000 bytes go as 65536,
        // 65536 and 18928.
        std::vector<uint8_t> piece(read_piece);
        for (uint64_t at = 0; at < entry.stored_size; at += piece.size()) {
            const size_t n = entry.stored_size - at < piece.size() ? static_cast<size_t>(entry.stored_size - at)
                                                                   : piece.size();
            if (!source.read_at(entry.data_offset + at, piece.data(), n) || !sink.write(piece.data(), n))
                return false;
        }
        return true;
    }
    bool clean_end = false;
    const int result = decode_entry(source, entry, sink, clean_end);
    if (result == inflate_paused)
        return false;  // a read or a write failed, and said so
    if (result != inflate_ok) {
        VX_REPORT(cb, "$ExtractFile", check_failed_2, entry.name);
        return false;
    }
    if (!clean_end) {
        VX_REPORT(cb, "$ExtractFile", check_failed_3, entry.name);
        return false;
    }
    return true;
}

namespace {

// Fills a string sized beforehand; a stream that runs past it has failed to fit already.
class memory_sink final : public byte_sink {
public:
    explicit memory_sink(std::string& out) : out_(out) {}
    bool write(const uint8_t* bytes, size_t size) override
    {
        if (size > out_.size() - used_)
            return false;
        if (size != 0)
            std::memcpy(&out_[used_], bytes, size);
        used_ += size;
        return true;
    }

private:
    std::string& out_;
    size_t used_ = 0;
};

}  // namespace

bool extract_entry(const file_index& index, const file_index_entry& entry, std::string& out, api_error_cb* cb)
{
    out.clear();
    // A decoded size no stream of this length can reach is never asked of the heap.
    uint64_t capacity = entry.decoded_size;
    // This fits in 64 bits, since a 32-bit size times 1032 stays below 2^43. With 100 stored bytes
    // claiming 1000000 decoded ones, only 103200 bytes are reserved; the stream can never reach
    // the claimed size, so extraction fails without the large allocation.
    const uint64_t reachable = uint64_t{entry.stored_size} * max_inflate_ratio;
    if (capacity > reachable)
        capacity = reachable;
    if (!try_resize(out, capacity)) {
        VX_REPORT(cb, "$malloc", check_failed, static_cast<unsigned long>(capacity));
        return false;
    }
    memory_sink sink(out);
    // Success needs decoded_size bytes written, which fit only when capacity equals decoded_size,
    // so after success out is exactly full.
    if (stream_entry(index, entry, sink, cb))
        return true;
    out.clear();
    return false;
}
