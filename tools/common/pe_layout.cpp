/*
 * Locates the PE fields the tools patch and computes the image checksum. read_pe_layout follows
 * the DOS header's offset at 0x3C to the PE signature, the 20-byte COFF header and the optional
 * header. It checks each bound before reading and records where CheckSum and data directory 4 lie.
 * pe_checksum then takes that CheckSum offset so that it can leave the field out of the sum.
 */
#include "pe_layout.h"

#include "le_bytes.h"

namespace {

constexpr size_t coff_header_size = 20;
constexpr uint16_t magic_pe32 = 0x10B;
constexpr uint16_t magic_pe32_plus = 0x20B;
constexpr uint32_t security_index = 4;

}  // namespace

bool read_pe_layout(const std::string& image, pe_layout& out, api_error_cb* cb)
{
    // 0x40 bytes cover the DOS header up to and including the u32 at 0x3C.
    if (image.size() < 0x40 || image.compare(0, 2, "MZ") != 0) {
        VX_REPORT(cb, "$PeDosHeader", check_failed);
        return false;
    }
    const size_t pe = get_u32le(image, 0x3C);
    // The check is written as a subtraction so that a huge pe cannot wrap. It needs room for the
    // 4-byte signature, the COFF header and the 2-byte magic.
    if (pe > image.size() || image.size() - pe < 4 + coff_header_size + 2 || image.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
        VX_REPORT(cb, "$PeSignature", check_failed);
        return false;
    }
    const size_t optional = pe + 4 + coff_header_size;
    // SizeOfOptionalHeader is a u16 at offset 16 of the COFF header.
    const size_t optional_size = get_u16le(image, pe + 4 + 16);
    const uint16_t magic = get_u16le(image, optional);
    if (magic != magic_pe32 && magic != magic_pe32_plus) {
        VX_REPORT(cb, "$PeOptionalHeader", check_failed, "magic 0x%x", magic);
        return false;
    }
    // The directory count sits at 92 in a PE32 optional header and at 108 in PE32+, and 8-byte
    // directories follow it. Example for PE32+ with optional at 0x98: the count is at 0x104, the
    // directories start at 0x108 and directory 4 is at 0x128.
    const size_t count_field = optional + (magic == magic_pe32 ? 92 : 108);
    const size_t directories = count_field + 4;
    const size_t security = directories + 8 * security_index;
    // Directory 4 must lie inside both the declared optional header and the file, and the header
    // must declare at least 5 directories.
    if (optional_size < security + 8 - optional || image.size() < security + 8 ||
        get_u32le(image, count_field) <= security_index) {
        VX_REPORT(cb, "$PeOptionalHeader", check_failed_2);
        return false;
    }
    // CheckSum is at offset 64 in both optional header forms.
    out.checksum_field = optional + 64;
    out.security_directory = security;
    out.cert_table_offset = get_u32le(image, security);
    out.cert_table_size = get_u32le(image, security + 4);
    // A zero size means unsigned, and then the offset goes unchecked. Otherwise the table must end
    // within the file, tested by subtraction so the sum cannot overflow.
    if (out.cert_table_size != 0 &&
        (out.cert_table_offset > image.size() || image.size() - out.cert_table_offset < out.cert_table_size)) {
        VX_REPORT(cb, "$PeCertificateTable", check_failed, "offset %u size %u", out.cert_table_offset, out.cert_table_size);
        return false;
    }
    return true;
}

uint32_t pe_checksum(const std::string& image, size_t checksum_field)
{
    uint64_t sum = 0;
    // Adds little-endian 16-bit words and folds the carry back in after each addition. An odd last
    // byte counts as a word whose high byte is 0.
    for (size_t at = 0; at < image.size(); at += 2) {
        // Skipping both 16-bit halves makes the 4-byte field count as zero, provided
        // checksum_field is an even offset.
        if (at == checksum_field || at == checksum_field + 2)
            continue;
        uint32_t word = static_cast<uint8_t>(image[at]);
        if (at + 1 < image.size())
            word |= static_cast<uint32_t>(static_cast<uint8_t>(image[at + 1])) << 8;
        sum += word;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    // A fold can itself leave a carry, for example 0xFFFF + 0xFFFF folds to 0x10000, so one more
    // fold is needed. The file length is added afterwards, so the result may exceed 16 bits.
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint32_t>(sum + image.size());
}
