// The archive rules on memory images, natively under the sanitizers: end marker and certificate
// table, entry parsing, extraction.
#include "package/archive_parse.h"

#include <gtest/gtest.h>

#include "package/archive_checks.h"
#include "package/little_endian.h"

namespace {

using namespace package_image;

memory_source source_of(const std::string& file)
{
    return memory_source(reinterpret_cast<const uint8_t*>(file.data()), file.size());
}

TEST(archive_parse, load_cases)
{
    // archive_reader_test runs the same table against real files, so both readers must give the
    // same outcome and the same report for every case.
    for (const auto& c : archive_cases()) {
        SCOPED_TRACE(c.label);
        auto source = source_of(c.file);
        file_index index;
        collect_errors errors;
        const bool loaded = load_archive(source, index, &errors);
        check_load(c, loaded, index, errors);
    }
}

// Every entry points at its own data within the file, the last one ending at the start field.
TEST(archive_parse, image_and_offsets)
{
    // signed_package puts a certificate table after the end marker, so these offsets are checked
    // in a file where the reader has to look past the table to find the archive.
    const std::string archive = two_entries();
    const std::string file = signed_package(archive);
    auto source = source_of(file);
    file_index index;
    ASSERT_TRUE(load_archive(source, index));
    ASSERT_EQ(index.entries.size(), 2u);
    // The archive begins right after the image, so find locates its start; the last entry must end
    // where the archive ends, just before the start field.
    const size_t start = file.find(archive);
    EXPECT_EQ(index.entries[0].kind, 0);
    // Kind 0 is stored, so the entry's bytes in the file are its content; the deflated entry can
    // only be checked through its decoded size.
    EXPECT_EQ(file.substr(index.entries[0].data_offset, index.entries[0].stored_size), "{\\rtf1 terms}");
    EXPECT_EQ(index.entries[1].kind, 1);
    EXPECT_EQ(index.entries[1].decoded_size, uninstaller_bytes().size());
    EXPECT_EQ(index.entries[1].data_offset + index.entries[1].stored_size, start + archive.size());
}

TEST(archive_parse, certificate_table_from_headers)
{
    struct header_case {
        const char* label;
        std::string file;
        bool present;
        uint32_t offset;
    };
    // PE32 and PE32+ images are given different table offsets, so each result shows the reader
    // took the directory that matches the optional-header magic.
    std::string pe = pe_image(4096);
    set_security_directory(pe, 4000, 96);
    std::string plus = pe_image(4096, pe32_plus);
    set_security_directory(plus, 4008, 88);
    // read_certificate_table must return true for every case: a short, foreign or broken header
    // only means that no table is present, with offset 0.
    const std::vector<header_case> cases = {
        {"PE32", pe, true, 4000},
        {"PE32+", plus, true, 4008},
        {"no security directory", pe_image(4096), false, 0},
        {"optional header cut by the end of the file", pe.substr(0, pe_header_offset + 24 + 100), false, 0},
        {"PE headers past the end", pe.substr(0, pe_header_offset + 10), false, 0},
        {"not MZ", "ZM" + pe.substr(2), false, 0},
        {"not PE", pe.substr(0, pe_header_offset) + "PX" + pe.substr(pe_header_offset + 2), false, 0},
        {"unknown optional header magic", pe.substr(0, pe_header_offset + 25) + "\x03" + pe.substr(pe_header_offset + 26),
         false, 0},
        {"shorter than a DOS header", "MZ", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto source = source_of(c.file);
        certificate_table table;
        ASSERT_TRUE(read_certificate_table(source, table));
        EXPECT_EQ(table.present, c.present);
        EXPECT_EQ(table.offset, c.offset);
    }
}

TEST(archive_parse, little_endian_fields)
{
    // The 0xFF and 0x80 bytes have their top bit set, so the results show the bytes are read as
    // unsigned; the reads at offsets 2 and 4 are unaligned.
    const uint8_t bytes[] = {0x78, 0x56, 0x34, 0x12, 0xFF, 0x80};
    EXPECT_EQ(le32(bytes), 0x12345678u);
    EXPECT_EQ(le16(bytes), 0x5678u);
    EXPECT_EQ(le16(bytes + 4), 0x80FFu);
    EXPECT_EQ(le32(bytes + 2), 0x80FF1234u);
    uint8_t stored[6] = {1, 2, 3, 4, 5, 6};
    // Only the four given bytes may change; the 1 and 6 on either side must stay.
    store_le32(stored + 1, 0xA1B2C3D4u);
    const uint8_t expected[6] = {1, 0xD4, 0xC3, 0xB2, 0xA1, 6};
    EXPECT_EQ(std::vector<uint8_t>(stored, stored + 6), std::vector<uint8_t>(expected, expected + 6));
    EXPECT_EQ(le32(stored + 1), 0xA1B2C3D4u);
    // The same bytes as the tests' own layout writer.
    const std::string field = package_image::le32(0xA1B2C3D4u);
    EXPECT_EQ(le32(reinterpret_cast<const uint8_t*>(field.data())), 0xA1B2C3D4u);
}

// One entry at a time, as the build-machine tools read an archive to say where it breaks.
TEST(archive_parse, entry_by_entry)
{
    // A header of kind 2 follows the two valid entries, so the first two calls advance pos one
    // entry at a time and the third call fails.
    const std::string image = two_entries() + header(1, "c", 2, 0, 0);
    auto source = source_of(image);
    uint64_t pos = 0;
    file_index_entry entry;
    ASSERT_TRUE(parse_archive_entry(source, pos, image.size(), entry));
    EXPECT_EQ(entry.name, L"license.rtf");
    EXPECT_EQ(entry.kind, 0);
    EXPECT_EQ(pos, stored("license.rtf", "{\\rtf1 terms}").size());
    const uint64_t second = pos;
    ASSERT_TRUE(parse_archive_entry(source, pos, image.size(), entry));
    EXPECT_EQ(entry.name, L"uninstall.exe");
    EXPECT_EQ(entry.kind, 1);
    // The data begins after the length byte, the 13-byte name, the kind byte and two four-byte
    // sizes: 1 + 13 + 9 bytes past the entry's start.
    EXPECT_EQ(entry.data_offset, second + 1 + 13 + 9);
    EXPECT_EQ(pos, two_entries().size());
    EXPECT_FALSE(parse_archive_entry(source, pos, image.size(), entry));  // kind 2
    uint64_t end = image.size();
    EXPECT_FALSE(parse_archive_entry(source, end, image.size(), entry));  // nothing left
}

// extract_entry decodes the very entry given, a later duplicate of a name too; extract_file
// takes the first of a name.
TEST(archive_parse, extract_entry_of_each_duplicate)
{
    const std::string second = repeat("second of the name ", 4);
    // The first dup is stored and the second deflated, so their kinds 0 and 1 equal their indexes,
    // which the loop asserts.
    const std::string file = package(stored("dup", "1") + deflated("dup", second));
    auto source = source_of(file);
    file_index index;
    ASSERT_TRUE(load_archive(source, index));
    ASSERT_EQ(index.entries.size(), 2u);
    const std::string expected[] = {"1", second};
    for (size_t i = 0; i < 2; ++i) {
        std::string out = "previous content";
        collect_errors errors;
        ASSERT_EQ(index.entries[i].kind, i);
        ASSERT_TRUE(extract_entry(index, index.entries[i], out, &errors));
        EXPECT_EQ(out, expected[i]);
        EXPECT_TRUE(errors.records.empty());
    }
    std::string first;
    ASSERT_TRUE(extract_file(index, L"dup", first));
    EXPECT_EQ(first, "1");
}

TEST(archive_parse, extract_cases)
{
    const std::string file = package(extract_archive());
    auto source = source_of(file);
    file_index index;
    ASSERT_TRUE(load_archive(source, index));
    for (const auto& c : extract_cases()) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        check_extract(index, c);
    }
}

}  // namespace
