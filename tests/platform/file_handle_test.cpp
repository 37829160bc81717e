// The file object against real files and pipes (under Wine): position tracking and its reports.
#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "fs_scratch.h"
#include "log/utf8.h"

namespace {

void expect_record(const api_error& record, const char* api, unsigned long code, const std::string& details)
{
    EXPECT_EQ(record.api, api);
    EXPECT_EQ(record.code, code);
    EXPECT_EQ(record.details, details);
}

TEST(file_handle, failed_open_reports_the_path_and_the_arguments)
{
    fs_scratch_folder scratch;
    std::wstring path = scratch / L"missing-\u00e9.txt";
    collect_errors errors;
    file_handle file;
    EXPECT_FALSE(file.open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, &errors));
    EXPECT_FALSE(file.is_open());
    ASSERT_EQ(errors.records.size(), 1U);
    expect_record(errors.records[0], "CreateFile", ERROR_FILE_NOT_FOUND,
                  to_utf8(scratch.path()) + "missing-\xC3\xA9.txt 80000000 00000001 00000003 00000080");
    expect_record(file.last_error(), "CreateFile", ERROR_FILE_NOT_FOUND, errors.records[0].details);

    // Without a callback the failure is still kept by the object.
    file_handle quiet;
    EXPECT_FALSE(quiet.open(path, GENERIC_WRITE, 0, OPEN_EXISTING, 0));
    expect_record(quiet.last_error(), "CreateFile", ERROR_FILE_NOT_FOUND,
                  to_utf8(path) + " 40000000 00000000 00000003 00000000");
}

TEST(file_handle, position_follows_reads_writes_and_seeks)
{
    fs_scratch_folder scratch;
    collect_errors errors;
    file_handle file;
    ASSERT_TRUE(file.open(scratch / L"data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW, 0, &errors));
    EXPECT_EQ(file.path(), scratch / L"data.bin");
    EXPECT_EQ(file.position(), 0U);
    ASSERT_TRUE(file.write("0123456789", 10));
    EXPECT_EQ(file.position(), 10U);
    uint64_t size = 0;
    ASSERT_TRUE(file.size(size));
    EXPECT_EQ(size, 10U);

    ASSERT_TRUE(file.seek(2, FILE_BEGIN));
    EXPECT_EQ(file.position(), 2U);
    char buffer[32] = {};
    ASSERT_TRUE(file.read_exact(buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), "2345");
    EXPECT_EQ(file.position(), 6U);
    ASSERT_TRUE(file.seek(-1, FILE_CURRENT));
    EXPECT_EQ(file.position(), 5U);
    ASSERT_TRUE(file.seek(0, FILE_END));
    EXPECT_EQ(file.position(), 10U);

    // A short read is a plain false: nothing is reported or recorded.
    ASSERT_TRUE(file.seek(7, FILE_BEGIN));
    EXPECT_FALSE(file.read_exact(buffer, 20));
    EXPECT_EQ(file.position(), 10U);
    DWORD done = 99;
    EXPECT_TRUE(file.read(buffer, 5, done));
    EXPECT_EQ(done, 0UL);
    EXPECT_TRUE(errors.records.empty());
    EXPECT_TRUE(file.last_error().api.empty());
}

TEST(file_handle, failed_seek_keeps_the_position_and_close_clears_the_failure)
{
    fs_scratch_folder scratch;
    collect_errors errors;
    file_handle file;
    ASSERT_TRUE(file.open(scratch / L"seek.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW, 0, &errors));
    ASSERT_TRUE(file.write("0123456789", 10));
    EXPECT_FALSE(file.seek(-100, FILE_BEGIN));
    EXPECT_EQ(file.position(), 10U);
    ASSERT_EQ(errors.records.size(), 1U);
    expect_record(errors.records[0], "SetFilePointerEx", ERROR_NEGATIVE_SEEK, "0 10");
    expect_record(file.last_error(), "SetFilePointerEx", ERROR_NEGATIVE_SEEK, "0 10");

    file.close();
    EXPECT_FALSE(file.is_open());
    EXPECT_TRUE(file.last_error().api.empty());
    EXPECT_EQ(file.last_error().code, 0UL);
    EXPECT_TRUE(file.last_error().details.empty());
    // Closed and reopened, the object starts over.
    ASSERT_TRUE(file.open(scratch / L"seek.bin", GENERIC_READ, 0, OPEN_EXISTING, 0, &errors));
    EXPECT_EQ(file.position(), 0U);
}

TEST(file_handle, refused_reads_and_writes_are_reported)
{
    fs_scratch_folder scratch;
    std::wstring path = scratch / L"one-way.bin";
    ASSERT_TRUE(write_file(path, "abc"));
    collect_errors errors;
    {
        file_handle reader;
        ASSERT_TRUE(reader.open(path, GENERIC_READ, 0, OPEN_EXISTING, 0, &errors));
        EXPECT_FALSE(reader.write("xyz", 3));
        EXPECT_EQ(reader.position(), 0U);
    }
    {
        file_handle writer;
        ASSERT_TRUE(writer.open(path, GENERIC_WRITE, 0, OPEN_EXISTING, 0, &errors));
        char buffer[3];
        DWORD done = 0;
        EXPECT_FALSE(writer.read(buffer, 3, done));
        EXPECT_EQ(writer.position(), 0U);
    }
    ASSERT_EQ(errors.records.size(), 2U);
    expect_record(errors.records[0], "WriteFile", ERROR_ACCESS_DENIED, "3");
    EXPECT_EQ(errors.records[1].api, "ReadFile");
    EXPECT_EQ(errors.records[1].code, static_cast<unsigned long>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(read_file(path), "abc");
}

TEST(file_handle, destruction_closes_the_handle)
{
    fs_scratch_folder scratch;
    std::wstring path = scratch / L"exclusive.bin";
    {
        file_handle first;
        ASSERT_TRUE(first.open(path, GENERIC_WRITE, 0, CREATE_NEW, 0));
        file_handle second;
        EXPECT_FALSE(second.open(path, GENERIC_READ, 0, OPEN_EXISTING, 0));
        EXPECT_EQ(second.last_error().code, static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
    }
    file_handle again;
    EXPECT_TRUE(again.open(path, GENERIC_READ, 0, OPEN_EXISTING, 0));
}

static_assert(!std::is_copy_constructible_v<file_handle> && !std::is_copy_assignable_v<file_handle>,
              "two owners of one handle would close it twice");
static_assert(std::is_nothrow_move_constructible_v<file_handle> && std::is_nothrow_move_assignable_v<file_handle>,
              "file_handle moves without failing");

// Whether the file can be opened with no sharing at all: only when no handle to it is left open.
bool nobody_holds(const std::wstring& path)
{
    file_handle probe;
    return probe.open(path, GENERIC_READ, 0, OPEN_EXISTING, 0);
}

// A move hands the open file over with its state: the target goes on where the source stopped,
// the source is a closed object that closes nothing when it goes, and the one handle is closed
// exactly once, by its last owner. Moving onto an open object first closes the file it held.
TEST(file_handle, moves_hand_over_the_one_open_handle)
{
    enum class move_kind { construct, assign_to_closed, assign_to_open };
    const move_kind kinds[] = {move_kind::construct, move_kind::assign_to_closed, move_kind::assign_to_open};
    for (move_kind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        fs_scratch_folder scratch;
        const std::wstring path = scratch / L"moved.bin";
        const std::wstring other_path = scratch / L"replaced.bin";
        ASSERT_TRUE(write_file(other_path, "old"));
        collect_errors errors;
        file_handle target;
        {
            file_handle source;
            ASSERT_TRUE(source.open(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW, 0, &errors));
            ASSERT_TRUE(source.write("0123", 4));
            EXPECT_FALSE(source.seek(-100, FILE_BEGIN));  // leaves a failure to hand over
            const HANDLE raw = source.get();

            if (kind == move_kind::construct) {
                file_handle constructed(std::move(source));
                target = std::move(constructed);
            } else {
                if (kind == move_kind::assign_to_open) {
                    ASSERT_TRUE(target.open(other_path, GENERIC_READ, 0, OPEN_EXISTING, 0));
                    EXPECT_FALSE(nobody_holds(other_path));
                }
                target = std::move(source);
                EXPECT_TRUE(nobody_holds(other_path));
            }
            EXPECT_FALSE(source.is_open());
            EXPECT_EQ(source.get(), INVALID_HANDLE_VALUE);
            EXPECT_TRUE(source.path().empty());
            EXPECT_EQ(source.position(), 0U);
            EXPECT_TRUE(source.last_error().api.empty());
            ASSERT_TRUE(target.is_open());
            EXPECT_EQ(target.get(), raw);
        }
        // The source is gone and the file is still open through the target, at the same place.
        EXPECT_FALSE(nobody_holds(path));
        EXPECT_EQ(target.path(), path);
        EXPECT_EQ(target.position(), 4U);
        EXPECT_EQ(target.last_error().api, "SetFilePointerEx");
        ASSERT_TRUE(target.write("45", 2));
        ASSERT_TRUE(target.seek(0, FILE_BEGIN));
        char buffer[6] = {};
        ASSERT_TRUE(target.read_exact(buffer, 6));
        EXPECT_EQ(std::string(buffer, 6), "012345");
        // Failures still reach the callback given to the source's open().
        EXPECT_FALSE(target.seek(-1, FILE_BEGIN));
        EXPECT_EQ(errors.records.size(), 2U);

        target.close();
        EXPECT_TRUE(nobody_holds(path));
    }
}

TEST(file_handle_death, misuse_is_a_programming_error)
{
    EXPECT_DEATH(
        {
            file_handle file;
            uint64_t size = 0;
            (void)file.size(size);
        },
        "");
    fs_scratch_folder scratch;
    std::wstring path = scratch / L"twice.bin";
    ASSERT_TRUE(write_file(path, "x"));
    EXPECT_DEATH(
        {
            file_handle file;
            (void)file.open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
            (void)file.open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
        },
        "");
}

// A byte pipe in non-blocking mode takes only what fits in its buffer (under Wine: nothing, for a
// block larger than the buffer) and answers success with the smaller count: a short write on
// request.
TEST(file_handle, short_write_is_reported_without_an_error_code)
{
    std::wstring name = L"\\\\.\\pipe\\vx-short-write-" + std::to_wstring(GetCurrentProcessId());
    unique_hfile server(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 4096,
                                         4096, 0, nullptr));
    ASSERT_TRUE(server.valid()) << GetLastError();
    collect_errors errors;
    file_handle file;
    ASSERT_TRUE(file.open(name, GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, OPEN_EXISTING, 0, &errors));
    DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    ASSERT_TRUE(SetNamedPipeHandleState(file.get(), &mode, nullptr, nullptr)) << GetLastError();
    std::string block(1 << 20, 'x');
    EXPECT_FALSE(file.write(block.data(), static_cast<DWORD>(block.size())));
    ASSERT_EQ(errors.records.size(), 1U);
    expect_record(errors.records[0], "CheckFileWrite", no_error_code, "1048576");
    EXPECT_LT(file.position(), block.size());
}

}  // namespace
