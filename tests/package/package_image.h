/*
 * Builds whole package files byte by byte for the archive tests. A file is an executable image
 * with PE headers, followed by archive entries, a four-byte start field holding the archive's
 * offset, the end marker, and optionally zero padding and a certificate table named in the
 * security directory. The helpers build on each other: entry on header, stored and deflated on
 * entry, package on pe_image and tail, and signed_package on package, pad_to_8 and append_table.
 * archive_cases and extract_cases turn these files into tables of the outcomes every reader must
 * give.
 */
#pragma once
// Hand-built package files for the archive tests: PE-like executable images, archive entries,
// the start field and end marker, certificate tables, and the cases every reader must pass
// (run on memory images natively and on real files under Wine).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "log/api_error.h"
#include "package/archive_format.h"
#include "package/deflate_writer.h"
#include "support/error_collector.h"

namespace package_image {

// Written out here rather than with package/little_endian.h: these files are the tests' own
// account of the layout, so a wrong byte order in the product cannot agree with itself.
inline std::string le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

inline void put32(std::string& file, size_t at, uint32_t v)
{
    // Overwrites four bytes in place; the length stays the same only while at + 4 fits inside
    // file.
    file.replace(at, 4, le32(v));
}

inline std::string header(uint8_t name_length, const std::string& name, uint8_t kind, uint32_t stored,
                          uint32_t decoded)
{
    // The header is the length byte, the name, the kind byte, then the stored and decoded sizes;
    // for "license.rtf" that is 1 + 11 + 1 + 8 = 21 bytes.
    return std::string(1, static_cast<char>(name_length)) + name + std::string(1, static_cast<char>(kind)) +
           le32(stored) + le32(decoded);
}

inline std::string entry(const std::string& name, uint8_t kind, uint32_t decoded, const std::string& data)
{
    // The stored size always equals data's length, so an entry whose sizes disagree with its data
    // has to be built with header directly.
    return header(static_cast<uint8_t>(name.size()), name, kind, static_cast<uint32_t>(data.size()), decoded) + data;
}

inline std::string stored(const std::string& name, const std::string& data)
{
    return entry(name, 0, static_cast<uint32_t>(data.size()), data);
}

inline std::string deflated(const std::string& name, const std::string& text)
{
    // Kind 1 data is one fixed-code DEFLATE block with greedy matches, and the decoded size is the
    // text's length.
    return entry(name, 1, static_cast<uint32_t>(text.size()), deflate_writer::fixed_lz(text));
}

inline std::string repeat(const std::string& text, size_t times)
{
    std::string out;
    while (times-- != 0)
        out += text;
    return out;
}

inline std::string tail(size_t start)
{
    // The start field is the archive's offset from the start of the file; package passes the image
    // size because the archive begins where the image ends.
    return le32(static_cast<uint32_t>(start)) + archive_format::end_marker;
}

constexpr size_t pe_header_offset = 0x80;
constexpr uint16_t pe32 = 0x10B;
constexpr uint16_t pe32_plus = 0x20B;

// An executable image of size bytes: a DOS header, PE signature, file header and optional
// header with 16 data directories, all empty; the rest is filler without any '-'.
inline std::string pe_image(size_t size, uint16_t magic = pe32)
{
    // The first 0x200 bytes are zeroed for the headers, so size must be at least 0x200.
    std::string image(size, '\x90');
    std::fill(image.begin(), image.begin() + 0x200, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    put32(image, 0x3C, pe_header_offset);
    image.replace(pe_header_offset, 4, std::string("PE\0\0", 4));
    const size_t file_header = pe_header_offset + 4;
    image[file_header] = 0x4C;  // i386
    image[file_header + 1] = 0x01;
    const uint16_t optional_size = magic == pe32 ? 0xE0 : 0xF0;
    image[file_header + 16] = static_cast<char>(optional_size & 0xFF);
    const size_t optional = file_header + 20;
    image[optional] = static_cast<char>(magic & 0xFF);
    image[optional + 1] = static_cast<char>(magic >> 8);
    // NumberOfRvaAndSizes sits 92 bytes into a PE32 optional header and 108 bytes into a PE32+
    // one; 16 directories are declared.
    put32(image, optional + (magic == pe32 ? 92 : 108), 16);
    return image;
}

inline void set_security_directory(std::string& file, uint32_t offset, uint32_t size)
{
    // The optional header begins 24 bytes past the PE signature. Its magic is read back from the
    // file, and the security directory is the fifth data directory: 128 bytes into a PE32 header
    // and 144 into a PE32+ one.
    const size_t optional = pe_header_offset + 24;
    const bool plus = static_cast<uint8_t>(file[optional]) == 0x0B && file[optional + 1] == 0x02;
    const size_t entry_at = optional + (plus ? 144 : 128);
    put32(file, entry_at, offset);
    put32(file, entry_at + 4, size);
}

// image + archive + start field + end marker.
inline std::string package(const std::string& archive, std::string image = pe_image(20000))
{
    const size_t start = image.size();
    // With the default 20000-byte image, the start field holds 20000.
    return image + archive + tail(start);
}

inline void pad_to_8(std::string& file, char pad = '\0')
{
    // The cases below show that a table off its 8-byte boundary, or padding that is not zero,
    // makes the load fail.
    while (file.size() % 8 != 0)
        file += pad;
}

// Appends a certificate table and names it in the security directory.
inline void append_table(std::string& file, const std::string& table)
{
    const size_t offset = file.size();
    file += table;
    set_security_directory(file, static_cast<uint32_t>(offset), static_cast<uint32_t>(table.size()));
}

inline std::string certificate_blob(size_t size)
{
    return std::string(size, '\x30');
}

// A signed-looking package: archive, start field, end marker, zero padding, certificate table.
inline std::string signed_package(const std::string& archive, size_t table_size = 2000, uint16_t magic = pe32)
{
    std::string file = package(archive, pe_image(20001, magic));
    pad_to_8(file);
    append_table(file, certificate_blob(table_size));
    return file;
}

// An archive, start field and end marker hidden behind the end of a certificate table, the
// table's size enlarged to cover them.
inline void hide_in_table(std::string& file, size_t table_offset, const std::string& archive)
{
    // The new start field points at the hidden archive, which begins at the old end of the file;
    // the table size then runs to the new end, so the archive and its marker lie inside the table.
    const size_t start = file.size();
    file += archive + tail(start);
    set_security_directory(file, static_cast<uint32_t>(table_offset), static_cast<uint32_t>(file.size() - table_offset));
}

struct archive_case {
    const char* label;
    std::string file;
    const char* api;  // null: the load succeeds
    std::string details;
    std::vector<std::wstring> names;
};

inline std::string uninstaller_bytes()
{
    return "MZ" + repeat("uninstaller ", 12);
}

inline std::string two_entries()
{
    return stored("license.rtf", "{\\rtf1 terms}") + deflated("uninstall.exe", uninstaller_bytes());
}

inline std::vector<archive_case> archive_cases()
{
    using archive_format::tail_window_size;
    const std::vector<std::wstring> both = {L"license.rtf", L"uninstall.exe"};
    std::vector<archive_case> cases;
    auto add = [&](const char* label, std::string file, const char* api, std::string details = {},
                   std::vector<std::wstring> names = {}) {
        cases.push_back({label, std::move(file), api, std::move(details), std::move(names)});
    };

    // An image of tail_window_size - 20 bytes plus the 20-byte start field and marker makes a file
    // of exactly tail_window_size bytes. One byte less fails, with the file size in the details.
    add("16383 bytes", package("", pe_image(tail_window_size - 1 - 20)), "$ArchiveCheckSize", "16383");
    add("16384 bytes", package("", pe_image(tail_window_size - 20)), nullptr);
    add("two entries", package(two_entries()), nullptr, {}, both);
    add("empty archive", package(""), nullptr);
    {
        // A second archive with its own start field and marker follows the first, so the file
        // holds two end markers; only "first" is expected.
        std::string file = package(stored("first", "1"));
        const size_t second = file.size();
        file += stored("second", "2") + tail(second);
        add("two end markers: the first in the window wins", file, nullptr, {}, {L"first"});
    }
    {
        std::string file = pe_image(20000);
        // A bare marker without a start field; the case at window position 4 below succeeds, so a
        // marker needs its four-byte start field inside the window.
        file.replace(file.size() - tail_window_size + 2, 16, archive_format::end_marker);
        add("end marker at window position 2", file, "$ArchiveFindEndMarker");
    }
    {
        std::string file = pe_image(20000);
        const size_t field = file.size() - tail_window_size;
        // The start field at the window's first byte points at itself, so the archive is empty and
        // the load succeeds.
        file.replace(field, 20, tail(field));
        add("end marker at window position 4", file, nullptr);
    }
    add("no end marker", pe_image(20000), "$ArchiveFindEndMarker");
    add("end marker before the window", package(two_entries()) + std::string(tail_window_size, '\0'),
        "$ArchiveFindEndMarker");
    add("bytes between the last entry and the start field", package(two_entries() + "zz"), "$ArchiveReadIndex");
    add("stored size past the start field", package(header(1, "a", 0, 10, 10) + "abc"), "$ArchiveReadIndex");
    add("header cut by the start field", package(stored("a", "x") + header(1, "b", 0, 0, 0).substr(0, 6)),
        "$ArchiveReadIndex");
    add("name length 0", package(header(0, "", 0, 0, 0)), "$ArchiveReadIndex");
    add("name length 129", package(header(129, std::string(129, 'n'), 0, 0, 0)), "$ArchiveReadIndex");
    add("name length 128", package(header(128, std::string(128, 'n'), 0, 0, 0)), nullptr, {},
        {std::wstring(128, L'n')});
    add("kind 2", package(header(1, "a", 2, 1, 1) + "x"), "$ArchiveReadIndex");
    add("kind 0 with different sizes", package(header(1, "a", 0, 3, 4) + "xyz"), "$ArchiveReadIndex");
    add("kind 1 decoded 100 stored 101", package(header(1, "a", 1, 101, 100) + std::string(101, 'x')),
        "$ArchiveReadIndex");
    {
        std::string file = package(stored("a", "x"));
        // The start field lies 20 bytes from the end; it is made to point one byte past its own
        // position.
        put32(file, file.size() - 20, static_cast<uint32_t>(file.size() - 19));
        add("start beyond the start field", file, "$ArchiveReadIndex");
    }

    add("certificate table after the end marker", signed_package(two_entries()), nullptr, {}, both);
    add("PE32+ certificate table", signed_package(two_entries(), 2000, pe32_plus), nullptr, {}, both);
    // A 20000-byte table reaches back past the tail window, so the marker before it can only be
    // found by skipping the table.
    add("certificate table larger than the window", signed_package(two_entries(), 20000), nullptr, {}, both);
    {
        std::string file = signed_package(two_entries());
        const size_t table = file.size() - 2000;
        hide_in_table(file, table, stored("foreign.exe", "MZ"));
        add("foreign archive in an enlarged table: the signed one is read", file, nullptr, {}, both);
    }
    {
        std::string file = pe_image(20000);
        const size_t table = file.size();
        // No archive lies before the table, so the only marker is inside it, and the load fails.
        append_table(file, certificate_blob(2000));
        hide_in_table(file, table, stored("foreign.exe", "MZ"));
        add("archive only inside the certificate table", file, "$ArchiveFindEndMarker");
    }
    add("data after the certificate table", signed_package(two_entries()) + "12345678", "$ArchiveFindEndMarker");
    {
        std::string file = package(two_entries(), pe_image(20001));
        // At least eight zero bytes come after the padding to the boundary, more than the reader
        // accepts.
        file += std::string(8 - file.size() % 8, '\0') + std::string(8, '\0');
        append_table(file, certificate_blob(2000));
        add("8 padding bytes before the table", file, "$ArchiveFindEndMarker");
    }
    {
        std::string file = package(two_entries(), pe_image(20001));
        file += 'x';
        pad_to_8(file);
        append_table(file, certificate_blob(2000));
        add("padding that is not zero", file, "$ArchiveFindEndMarker");
    }
    {
        std::string file = package(two_entries(), pe_image(20001));
        pad_to_8(file);
        file += '\0';
        append_table(file, certificate_blob(2000));
        add("certificate table off its 8-byte boundary", file, "$ArchiveFindEndMarker");
    }
    {
        std::string file = package(two_entries());
        put32(file, 0x3C, 0xFFFFFFF0);
        add("PE header offset beyond the file: no certificate table", file, nullptr, {}, both);
    }
    {
        std::string file = package(two_entries());
        // Only 4 data directories are declared, so the security entry at index 4 falls outside
        // them and is ignored.
        put32(file, pe_header_offset + 24 + 92, 4);
        set_security_directory(file, 8, 8);
        add("no security directory among 4 data directories", file, nullptr, {}, both);
    }
    return cases;
}

// Entries for extraction: each name with the bytes expected, or the $ExtractFile code.
struct extract_case {
    std::wstring name;
    unsigned long code;  // 0: extracted
    std::string content;
};

inline std::string licence_text()
{
    return "{\\rtf1 " + repeat("The licence terms of Valmox 2. ", 6) + "}";
}

inline std::string extract_archive()
{
    using namespace deflate_writer;
    bit_writer run;  // 'a' then a match of 257 at distance 1: 258 bytes from a few bits
    block_header(run, true, 1);
    fixed_symbol(run, 'a');
    // Symbol 284 with extra bits 30 gives length 227 + 30 = 257, and distance symbol 0 is distance
    // 1, so the 'a' is repeated 257 times.
    fixed_symbol(run, 284);
    run.bits(30, 5);
    fixed_distance(run, 0);
    fixed_symbol(run, 256);
    // The block header's type bits are 3, a block type that DEFLATE reserves.
    const std::string type3("\x07", 1);
    // short declares 10 decoded bytes but holds 3, long declares 100 for a stream of 258, trailing
    // has two bytes after its stream, and huge declares the largest 32-bit size.
    return deflated("license.rtf", licence_text()) + stored("stored.txt", "plain bytes") + stored("empty", "") +
           stored("dup", "1") + stored("dup", "2") + entry("short", 1, 10, fixed_literals("abc")) +
           entry("long", 1, 100, run.str()) + entry("run", 1, 258, run.str()) + entry("broken", 1, 5, type3) +
           entry("trailing", 1, 258, run.str() + "zz") + entry("huge", 1, 0xFFFFFFFF, fixed_literals("abc"));
}

inline std::vector<extract_case> extract_cases()
{
    // Names must match exactly, case included. check_failed is for an absent name, check_failed_2
    // for broken and long, and check_failed_3 for short, trailing and huge.
    return {
        {L"license.rtf", 0, licence_text()},
        {L"License.rtf", check_failed, ""},
        {L"license.rt", check_failed, ""},
        {L"stored.txt", 0, "plain bytes"},
        {L"empty", 0, ""},
        {L"dup", 0, "1"},
        {L"run", 0, std::string(258, 'a')},
        {L"short", check_failed_3, ""},
        {L"long", check_failed_2, ""},
        {L"broken", check_failed_2, ""},
        {L"trailing", check_failed_3, ""},
        {L"huge", check_failed_3, ""},
    };
}

}  // namespace package_image
