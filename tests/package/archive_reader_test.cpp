// The package archive read from real files under Wine: the malformed archives, extraction from a
// loaded file, open failures and the whole-file reader.
#include "package/archive_reader.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "package/archive_checks.h"
#include "platform/file_handle.h"
#include "support/scratch_folder.h"

namespace {

using namespace package_image;

TEST(archive_reader, load_cases)
{
    // Each case gets its own file, named by a running number, so no case reads a file that an
    // earlier case wrote.
    scratch_folder scratch(L"vx-archive");
    ASSERT_TRUE(scratch.created());
    int number = 0;
    for (const auto& c : archive_cases()) {
        SCOPED_TRACE(c.label);
        const std::wstring path = scratch.write(L"case" + std::to_wstring(++number) + L".exe", c.file);
        file_index index;
        collect_errors errors;
        const bool loaded = load_file_index(path, index, &errors);
        check_load(c, loaded, index, errors);
    }
}

TEST(archive_reader, extract_cases)
{
    scratch_folder scratch(L"vx-archive");
    ASSERT_TRUE(scratch.created());
    const std::string archive = extract_archive();
    // In the signed file a certificate table follows the archive, so entry data is read from a
    // file whose end is not the archive's end.
    const std::wstring path = scratch.write(L"package.exe", signed_package(archive));
    file_index index;
    ASSERT_TRUE(load_file_index(path, index));
    EXPECT_FALSE(index.entries.empty());
    for (const auto& c : extract_cases()) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        check_extract(index, c);
    }
}

TEST(archive_reader, missing_package_reports_the_open)
{
    scratch_folder scratch(L"vx-archive");
    file_index index;
    collect_errors errors;
    // The failed open is reported under the Windows call's name with its error code, and the
    // details carry the path; the index stays empty.
    EXPECT_FALSE(load_file_index(scratch.path(L"absent.exe"), index, &errors));
    ASSERT_EQ(errors.records.size(), 1u);
    EXPECT_EQ(errors.records[0].api, "CreateFile");
    EXPECT_EQ(errors.records[0].code, static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
    EXPECT_NE(errors.records[0].details.find("absent.exe"), std::string::npos);
    EXPECT_TRUE(index.entries.empty());
}

// The index reads the entries' data from the package later: it holds the file against writers
// for as long as it lives, and one that someone is writing does not load.
TEST(archive_reader, holds_the_package_while_the_index_lives)
{
    scratch_folder scratch(L"vx-archive");
    ASSERT_TRUE(scratch.created());
    const std::wstring path = scratch.write(L"busy.exe", package(two_entries()));
    file_index index;
    {
        // The writer shares both read and write access, yet load_file_index must still refuse the
        // file while the writer holds it.
        file_handle writer;
        ASSERT_TRUE(writer.open(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0));
        EXPECT_FALSE(load_file_index(path, index));
    }
    ASSERT_TRUE(load_file_index(path, index));
    EXPECT_EQ(index.entries.size(), 2u);
    file_handle writer;
    // With the index loaded, a writer cannot open the file even though it shares everything, so
    // the index's handle denies write sharing; replacing the index with an empty one releases it.
    EXPECT_FALSE(writer.open(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0));
    index = file_index{};
    EXPECT_TRUE(writer.open(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0));
}

TEST(archive_reader, read_whole_file_up_to_16_mib)
{
    scratch_folder scratch(L"vx-archive");
    ASSERT_TRUE(scratch.created());
    // Exactly 16 MiB is accepted and one byte more is refused; a marker byte every 4093 bytes
    // makes a misplaced chunk in the read show up as a mismatch.
    const size_t limit = 16u << 20;
    std::string big(limit, '\0');
    for (size_t i = 0; i < big.size(); i += 4093)
        big[i] = static_cast<char>(i / 4093);
    struct whole_case {
        const wchar_t* name;
        std::string bytes;
        bool written;
        bool ok;
    };
    const whole_case cases[] = {
        {L"small.bin", std::string("a\0b\r\nc", 6), true, true},
        {L"empty.bin", "", true, true},
        {L"limit.bin", big, true, true},
        {L"over.bin", big + "x", true, false},
        {L"absent.bin", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        const std::wstring path = c.written ? scratch.write(c.name, c.bytes) : scratch.path(c.name);
        // out starts non-empty, so the empty-file case proves the read replaces it; after a
        // failure its content is not checked.
        std::string out = "previous";
        EXPECT_EQ(read_whole_file(path, out), c.ok);
        if (c.ok) {
            EXPECT_TRUE(out == c.bytes);
        }
    }
}

}  // namespace
