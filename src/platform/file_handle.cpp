/*
 * Wraps one Windows file handle together with the path it was opened by, a position kept in step
 * with the system's file pointer, and the last failure. Each failing call builds a record with
 * make_record and passes it to fail, which stores it and then calls the callback given to open.
 * That callback is kept as a plain pointer, so it must outlive the open file. close clears only
 * the handle and the failure, and keeps the path and position.
 */
#include "platform/file_handle.h"

#include <cinttypes>
#include <utility>

#include "log/format.h"
#include "log/utf8.h"
#include "platform/long_path.h"

namespace {

api_error make_record(const char* api, unsigned long code, std::string details)
{
    api_error record;
    record.api = api;
    record.code = code;
    record.details = std::move(details);
    return record;
}

}  // namespace

// std::exchange leaves the source with an empty path, position 0, no callback and a cleared
// failure, so it reads as a fresh closed object.
file_handle::file_handle(file_handle&& other) noexcept
    : handle_(std::move(other.handle_)),
      path_(std::exchange(other.path_, std::wstring())),
      path_utf8_(std::exchange(other.path_utf8_, std::string())),
      position_(std::exchange(other.position_, 0)),
      cb_(std::exchange(other.cb_, nullptr)),
      last_error_(std::exchange(other.last_error_, api_error{}))
{
}

file_handle& file_handle::operator=(file_handle&& other) noexcept
{
    if (this != &other) {
        handle_ = std::move(other.handle_);
        path_ = std::exchange(other.path_, std::wstring());
        path_utf8_ = std::exchange(other.path_utf8_, std::string());
        position_ = std::exchange(other.position_, 0);
        cb_ = std::exchange(other.cb_, nullptr);
        last_error_ = std::exchange(other.last_error_, api_error{});
    }
    return *this;
}

bool file_handle::open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                       api_error_cb* cb)
{
    VX_ASSERT(!is_open(), "file_handle opened twice");
    path_ = path;
    // The UTF-8 copy is made once here and reused in the details of every later failure.
    path_utf8_ = to_utf8(path);
    cb_ = cb;
    position_ = 0;
    handle_.reset(lp_CreateFileW(path, access, share, nullptr, disposition, flags, nullptr));
    if (!handle_) {
        // Taken at once, because building the record can call into the system and change the
        // thread's last error.
        DWORD error = GetLastError();
        // The path is joined on rather than formatted, so that a long path is never cut off.
        fail(make_record("CreateFile", error,
                         path_utf8_ + format(" %08lx %08lx %08lx %08lx", access, share, disposition, flags)));
        return false;
    }
    return true;
}

void file_handle::close()
{
    handle_.reset();
    last_error_ = api_error{};
}

bool file_handle::size(uint64_t& bytes)
{
    VX_ASSERT(is_open(), "file_handle::size on a closed file");
    LARGE_INTEGER value;
    if (!GetFileSizeEx(handle_.get(), &value)) {
        DWORD error = GetLastError();
        bytes = 0;
        fail(make_record("GetFileSize", error, path_utf8_));
        return false;
    }
    bytes = static_cast<uint64_t>(value.QuadPart);
    return true;
}

bool file_handle::read(void* buffer, DWORD count, DWORD& done)
{
    VX_ASSERT(is_open(), "file_handle::read on a closed file");
    done = 0;
    BOOL ok = ReadFile(handle_.get(), buffer, count, &done, nullptr);
    DWORD error = GetLastError();
    // Added before the result is checked, so the position follows done even when ReadFile fails.
    position_ += done;
    if (!ok) {
        fail(make_record("ReadFile", error, path_utf8_));
        return false;
    }
    return true;
}

bool file_handle::read_exact(void* buffer, DWORD count)
{
    DWORD done = 0;
    // A read that succeeds with fewer bytes, such as at end of file, answers false and leaves
    // last_error() unchanged.
    return read(buffer, count, done) && done == count;
}

bool file_handle::write(const void* buffer, DWORD count)
{
    VX_ASSERT(is_open(), "file_handle::write on a closed file");
    DWORD done = 0;
    BOOL ok = WriteFile(handle_.get(), buffer, count, &done, nullptr);
    DWORD error = GetLastError();
    // The system's file pointer moved by what was written, whole or not.
    position_ += done;
    if (!ok) {
        fail(make_record("WriteFile", error, format("%lu", count)));
        return false;
    }
    // The details hold the requested count, not the path. Asking for 4096 bytes and getting 1000
    // moves the position by 1000 and reports CheckFileWrite with 4096.
    if (done != count) {
        fail(make_record("CheckFileWrite", no_error_code, format("%lu", count)));
        return false;
    }
    return true;
}

bool file_handle::seek(int64_t distance, DWORD method)
{
    VX_ASSERT(is_open(), "file_handle::seek on a closed file");
    LARGE_INTEGER move;
    move.QuadPart = distance;
    LARGE_INTEGER now;
    if (!SetFilePointerEx(handle_.get(), move, &now, method)) {
        DWORD error = GetLastError();
        // position_ still holds the value from before the failed move, so the details give the
        // method number and where the file stood.
        fail(make_record("SetFilePointerEx", error, format("%d %" PRIu64, static_cast<int>(method), position_)));
        return false;
    }
    // Taken from the system's answer, so the position stays exact for FILE_CURRENT and FILE_END
    // moves.
    position_ = static_cast<uint64_t>(now.QuadPart);
    return true;
}

void file_handle::fail(const api_error& record)
{
    last_error_ = record;
    // A record without an API name is stored but not passed on.
    if (cb_ && !record.api.empty())
        cb_->on_error(record);
}
