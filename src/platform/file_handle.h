#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "log/api_error.h"
#include "platform/handles.h"

// A file opened through the long-path form, with its position and its most recent failure.
// Every failure is stored in last_error() first and then passed to the callback given to open().
// Operations other than open and close on a closed object are programming errors. Move-only: a
// move hands over the open file with its path, position and failure, and leaves a closed object.
class file_handle {
public:
    file_handle() = default;
    file_handle(const file_handle&) = delete;
    file_handle& operator=(const file_handle&) = delete;
    file_handle(file_handle&& other) noexcept;
    // Closes the file this object held before taking over the other's.
    file_handle& operator=(file_handle&& other) noexcept;
    ~file_handle() = default;

    // Opening an open object is a programming error. Reports "CreateFile" with details
    // "<path> <access> <share> <disposition> <flags>" (each "%08x").
    [[nodiscard]] bool open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                            api_error_cb* cb = nullptr);
    void close();
    bool is_open() const { return handle_.valid(); }

    [[nodiscard]] bool size(uint64_t& bytes);
    [[nodiscard]] bool read(void* buffer, DWORD count, DWORD& done);
    // True only when exactly count bytes were read; a short read is not reported.
    [[nodiscard]] bool read_exact(void* buffer, DWORD count);
    // A short write is reported as "CheckFileWrite" with no error code.
    [[nodiscard]] bool write(const void* buffer, DWORD count);
    [[nodiscard]] bool seek(int64_t distance, DWORD method);

    uint64_t position() const { return position_; }
    HANDLE get() const { return handle_.get(); }
    const std::wstring& path() const { return path_; }
    const api_error& last_error() const { return last_error_; }

private:
    void fail(const api_error& record);

    unique_hfile handle_;
    std::wstring path_;
    std::string path_utf8_;
    uint64_t position_ = 0;
    api_error_cb* cb_ = nullptr;
    api_error last_error_;
};
