/*
 * Lays out the package archive as a run of entries, each holding a name-length byte, the name, a
 * kind byte, a u32 stored size, a u32 decoded size and the payload. append_entry is called once
 * per file, in order, on the same growing string. build_package then joins the setup, that archive
 * and the trailer into the package.
 */
#include "archive_builder.h"

#include <cstdint>

#include "le_bytes.h"
#include "package/archive_format.h"
#include "pe_layout.h"

bool is_storable_name(const std::string& name)
{
    // The name's length is written as a single byte by append_entry, and archive_format bounds it.
    if (name.empty() || name.size() > archive_format::max_name_length)
        return false;
    for (char c : name) {
        // Bytes above 0x7F are refused because the reader widens each byte on its own. NUL is
        // refused as well.
        if (static_cast<unsigned char>(c) > 0x7F || c == '\0')
            return false;
    }
    return true;
}

bool append_entry(std::string& archive, const pack_entry& entry, const deflate_options& options, api_error_cb* cb)
{
    if (!is_storable_name(entry.name)) {
        VX_REPORT(cb, "$EntryName", check_failed, "'%s'", entry.name.c_str());
        return false;
    }
    // Both size fields are u32, so larger data could not be recorded.
    if (entry.data.size() > UINT32_MAX) {
        VX_REPORT(cb, "$EntrySize", check_failed, "%s: %zu bytes", entry.name.c_str(), entry.data.size());
        return false;
    }
    std::string deflated;
    if (!deflate_best(entry.data, options, deflated, cb))
        return false;
    // The reader requires decoded size >= stored size for kind 1, so a stream that does not
    // shrink the data could not be stored as deflated anyway.
    const bool stored = deflated.size() >= entry.data.size();
    // Example: 1000 bytes that deflate to 1000 or more are stored raw with stored size 1000. If
    // they deflate to 300, the entry gets kind_deflated, stored size 300 and decoded size 1000.
    const std::string& payload = stored ? entry.data : deflated;
    archive.push_back(static_cast<char>(entry.name.size()));
    archive += entry.name;
    archive.push_back(static_cast<char>(stored ? archive_format::kind_stored : archive_format::kind_deflated));
    append_u32le(archive, static_cast<uint32_t>(payload.size()));
    append_u32le(archive, static_cast<uint32_t>(entry.data.size()));
    archive += payload;
    return true;
}

std::string archive_trailer(uint32_t start)
{
    std::string trailer;
    // The start offset comes first, then the end marker that the reader searches for.
    append_u32le(trailer, start);
    trailer.append(archive_format::end_marker, archive_format::end_marker_size);
    return trailer;
}

bool build_package(const std::string& setup, const std::string& archive, std::string& package, api_error_cb* cb)
{
    pe_layout layout;
    if (!read_pe_layout(setup, layout, cb))
        return false;
    if (layout.cert_table_size != 0) {
        VX_REPORT(cb, "$SetupSigned", check_failed, "sign the package, not the setup executable");
        return false;
    }
    // The sum is taken in 64 bits so it cannot wrap before the comparison. If the total fits in 32
    // bits, setup.size() also fits the start field.
    const uint64_t total = uint64_t{setup.size()} + archive.size() + archive_format::start_field_size +
                           archive_format::end_marker_size;
    if (total > UINT32_MAX) {
        VX_REPORT(cb, "$PackageSize", check_failed, "%llu", static_cast<unsigned long long>(total));
        return false;
    }
    package = setup;
    package += archive;
    package += archive_trailer(static_cast<uint32_t>(setup.size()));
    return true;
}
