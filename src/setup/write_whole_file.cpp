#include "setup/write_whole_file.h"

#include <windows.h>

#include "setup/stamp_clock.h"
#include "platform/file_handle.h"
#include "platform/long_path.h"

namespace {

// WriteFile takes a 32-bit count: larger contents go in pieces.
constexpr size_t largest_write = 0x40000000;

bool write_all(file_handle& file, const void* bytes, size_t size)
{
    const auto* at = static_cast<const unsigned char*>(bytes);
    while (size > 0) {
        const DWORD piece = static_cast<DWORD>(size < largest_write ? size : largest_write);
        if (!file.write(at, piece))
            return false;
        at += piece;
        size -= piece;
    }
    return true;
}

// Writes an entry's bytes to the file as they are decoded.
class file_sink final : public byte_sink {
public:
    explicit file_sink(file_handle& file) : file_(file) {}
    bool write(const uint8_t* bytes, size_t size) override { return write_all(file_, bytes, size); }

private:
    file_handle& file_;
};

bool flush_and_stamp(file_handle& file, bool stamp, api_error_cb* cb)
{
    if (!FlushFileBuffers(file.get())) {
        VX_REPORT(cb, "FlushFileBuffer", GetLastError(), file.path());
        return false;
    }
    if (!stamp)
        return true;
    const FILETIME created = current_creation_stamp();
    if (!SetFileTime(file.get(), &created, nullptr, nullptr)) {
        VX_REPORT(cb, "SetFileTime", GetLastError(), file.path());
        return false;
    }
    return true;
}

// The content is bytes, or the entry of index when one is given.
bool write_file(const std::wstring& path, const void* bytes, size_t size, stamp_mode mode, bool only_new,
                api_error_cb* cb, const file_index* index = nullptr, const file_index_entry* entry = nullptr)
{
    // Asked before the create rather than read from its last error, which the file object's own
    // bookkeeping after the call need not keep.
    const bool existed = !only_new && lp_GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
    file_handle file;
    // A new file is made under the name itself: whatever stands there, a link planted by another
    // user among it, makes the create fail instead of being followed.
    if (!file.open(path, GENERIC_WRITE, 0, only_new ? CREATE_NEW : CREATE_ALWAYS,
                   only_new ? FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT : FILE_ATTRIBUTE_NORMAL, cb))
        return false;
    const bool stamp = mode == stamp_mode::always || (mode == stamp_mode::when_created && !existed);
    file_sink sink(file);
    if ((entry ? stream_entry(*index, *entry, sink, cb) : write_all(file, bytes, size)) &&
        flush_and_stamp(file, stamp, cb)) {
        file.close();
        return true;
    }
    file.close();
    // A plain delete: a file this call just wrote carries no attribute to clear.
    lp_DeleteFileW(path);
    return false;
}

}  // namespace

bool write_whole_file(const std::wstring& path, const void* bytes, size_t size, stamp_mode mode, api_error_cb* cb)
{
    return write_file(path, bytes, size, mode, false, cb);
}

bool write_new_file(const std::wstring& path, const void* bytes, size_t size, stamp_mode mode, api_error_cb* cb)
{
    return write_file(path, bytes, size, mode, true, cb);
}

bool write_entry_file(const std::wstring& path, const file_index& index, const file_index_entry& entry,
                      stamp_mode mode, api_error_cb* cb)
{
    return write_file(path, nullptr, 0, mode, false, cb, &index, &entry);
}
