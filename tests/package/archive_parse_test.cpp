// The archive rules on memory images, natively under the sanitizers: end marker and certificate
// table, entry parsing, extraction.
#include "package/archive_parse.h"

#include <gtest/gtest.h>

#include "package/archive_checks.h"

namespace {

using namespace package_image;

memory_source source_of(const std::string& file)
{
    return memory_source(reinterpret_cast<const uint8_t*>(file.data()), file.size());
}

TEST(archive_parse, load_cases)
{
    for (const auto& c : archive_cases()) {
        SCOPED_TRACE(c.label);
        auto source = source_of(c.file);
        file_index index;
        collect_errors errors;
        const bool loaded = load_archive(source, index, &errors);
        check_load(c, loaded, index, errors);
    }
}

// The image is exactly the bytes from the archive start up to the start field, and every entry
// points at its own data.
TEST(archive_parse, image_and_offsets)
{
    const std::string archive = two_entries();
    const std::string file = signed_package(archive);
    auto source = source_of(file);
    file_index index;
    ASSERT_TRUE(load_archive(source, index));
    EXPECT_EQ(index.image, archive);
    ASSERT_EQ(index.entries.size(), 2u);
    EXPECT_EQ(index.entries[0].kind, 0);
    EXPECT_EQ(index.image.substr(index.entries[0].data_offset, index.entries[0].stored_size), "{\\rtf1 terms}");
    EXPECT_EQ(index.entries[1].kind, 1);
    EXPECT_EQ(index.entries[1].decoded_size, uninstaller_bytes().size());
    EXPECT_EQ(uint64_t{index.entries[1].data_offset} + index.entries[1].stored_size, archive.size());
}

TEST(archive_parse, certificate_table_from_headers)
{
    struct header_case {
        const char* label;
        std::string file;
        bool present;
        uint32_t offset;
    };
    std::string pe = pe_image(4096);
    set_security_directory(pe, 4000, 96);
    std::string plus = pe_image(4096, pe32_plus);
    set_security_directory(plus, 4008, 88);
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
