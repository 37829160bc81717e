/*
 * Reads a package the plain way. It finds the end marker in the tail window, takes the u32 start
 * field just before it, and parses entries with parse_archive_entry from start up to the start
 * field. The archive_view holds a memory_source built over the package's bytes, and its index
 * reads entries through it. entry_name and archive_name convert between byte names and widened
 * names.
 */
#include "package_reader.h"

#include "le_bytes.h"
#include "package/archive_format.h"
#include "package/archive_parse.h"

namespace {

// The plain rule: the first end marker anywhere in the last 16384 bytes, certificate table or not.
bool find_plain_end_marker(const std::string& package, size_t& marker, api_error_cb* cb)
{
    using namespace archive_format;
    if (package.size() < tail_window_size) {
        VX_REPORT(cb, "$ArchiveCheckSize", check_failed, "%zu", package.size());
        return false;
    }
    // The window is the last tail_window_size bytes. find_end_marker returns the window size when
    // it finds no marker.
    const size_t window = package.size() - tail_window_size;
    const size_t found = find_end_marker(bytes_at(package, window), tail_window_size);
    // A marker closer than start_field_size to the window's start would leave no room for the
    // start field inside the window.
    if (found == tail_window_size || found < start_field_size) {
        VX_REPORT(cb, "$ArchiveFindEndMarker", check_failed);
        return false;
    }
    marker = window + found;
    return true;
}

}  // namespace

bool read_archive(const std::string& package, archive_view& out, api_error_cb* cb)
{
    size_t marker = 0;
    if (!find_plain_end_marker(package, marker, cb))
        return false;
    // The start field ends exactly where the marker begins.
    out.start_field = marker - archive_format::start_field_size;
    out.start = get_u32le(package, out.start_field);
    out.index = file_index{};
    // start equal to start_field is accepted as an empty archive with no entries.
    if (out.start > out.start_field) {
        VX_REPORT(cb, "$ArchiveReadIndex", check_failed, "start %u beyond the start field at %zu", out.start,
                  out.start_field);
        return false;
    }
    out.bytes.reset(new memory_source(reinterpret_cast<const uint8_t*>(package.data()), package.size()));
    out.index.source = out.bytes.get();
    uint64_t pos = out.start;
    // parse_archive_entry advances pos, so the loop ends once the entries reach the start field. A
    // failed parse is reported with the entry's 1-based number and the offset where it began.
    while (pos < out.start_field) {
        const uint64_t entry_start = pos;
        file_index_entry entry;
        if (!parse_archive_entry(*out.bytes, pos, out.start_field, entry)) {
            VX_REPORT(cb, "$ArchiveReadIndex", check_failed, "entry %zu at offset %zu", out.index.entries.size() + 1,
                      static_cast<size_t>(entry_start));
            return false;
        }
        out.index.entries.push_back(entry);
    }
    return true;
}

std::string entry_name(const file_index_entry& entry)
{
    std::string name;
    // Each unit is truncated to its low byte, which gives back the original byte for any name
    // archive_name widened.
    for (wchar_t unit : entry.name)
        name += static_cast<char>(unit);
    return name;
}

std::wstring archive_name(const std::string& bytes)
{
    std::wstring name;
    for (char byte : bytes)
        name += static_cast<wchar_t>(static_cast<uint8_t>(byte));
    return name;
}
