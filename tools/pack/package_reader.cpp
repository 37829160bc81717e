#include "package_reader.h"

#include "deflate_best.h"
#include "le_bytes.h"
#include "package/archive_format.h"

namespace {

bool find_end_marker(const std::string& package, size_t& marker, api_error_cb* cb)
{
    using namespace archive_format;
    if (package.size() < tail_window_size) {
        VX_REPORT(cb, "$ArchiveCheckSize", check_failed, "%zu", package.size());
        return false;
    }
    const size_t window = package.size() - tail_window_size;
    const size_t found = package.find(end_marker, window, end_marker_size);
    if (found == std::string::npos || found - window < start_field_size) {
        VX_REPORT(cb, "$ArchiveFindEndMarker", check_failed);
        return false;
    }
    marker = found;
    return true;
}

bool parse_entry(const std::string& package, size_t end, size_t& cursor, archive_entry_view& entry)
{
    using namespace archive_format;
    const size_t name_length = static_cast<uint8_t>(package[cursor]);
    if (name_length == 0 || name_length > max_name_length || end - cursor < name_length + entry_header_fixed)
        return false;
    entry.name = package.substr(cursor + 1, name_length);
    cursor += 1 + name_length;
    entry.kind = static_cast<uint8_t>(package[cursor]);
    entry.stored_size = get_u32le(package, cursor + 1);
    entry.decoded_size = get_u32le(package, cursor + 5);
    cursor += 9;
    if (entry.kind == kind_stored ? entry.decoded_size != entry.stored_size
                                  : entry.kind != kind_deflated || entry.decoded_size < entry.stored_size)
        return false;
    if (end - cursor < entry.stored_size)
        return false;
    entry.data_offset = cursor;
    cursor += entry.stored_size;
    return true;
}

}  // namespace

bool read_archive(const std::string& package, archive_view& out, api_error_cb* cb)
{
    size_t marker = 0;
    if (!find_end_marker(package, marker, cb))
        return false;
    out.start_field = marker - archive_format::start_field_size;
    out.start = get_u32le(package, out.start_field);
    out.entries.clear();
    if (out.start > out.start_field) {
        VX_REPORT(cb, "$ArchiveReadIndex", check_failed, "start %u beyond the start field at %zu", out.start,
                  out.start_field);
        return false;
    }
    size_t cursor = out.start;
    while (cursor < out.start_field) {
        archive_entry_view entry;
        if (!parse_entry(package, out.start_field, cursor, entry)) {
            VX_REPORT(cb, "$ArchiveReadIndex", check_failed, "entry %zu at offset %zu", out.entries.size() + 1, cursor);
            return false;
        }
        out.entries.push_back(entry);
    }
    return true;
}

bool entry_bytes(const std::string& package, const archive_entry_view& entry, std::string& out, api_error_cb* cb)
{
    const std::string data = package.substr(entry.data_offset, entry.stored_size);
    if (entry.kind == archive_format::kind_stored) {
        out = data;
        return true;
    }
    return inflate_exact(data, entry.decoded_size, out, cb);
}
