#include "package/archive_reader.h"

#include <windows.h>

#include "platform/file_handle.h"

namespace {

constexpr uint64_t max_whole_file = 16u << 20;

// The package file as a byte source; failures are reported through the file's own callback.
class file_source : public byte_source {
public:
    file_source(file_handle& file, uint64_t size, api_error_cb* cb) : file_(file), size_(size), cb_(cb) {}
    uint64_t size() const override { return size_; }
    [[nodiscard]] bool read_at(uint64_t offset, void* buffer, size_t count) override
    {
        if (count > MAXDWORD || offset > static_cast<uint64_t>(INT64_MAX))
            return false;
        if (file_.position() != offset && !file_.seek(static_cast<int64_t>(offset), FILE_BEGIN))
            return false;
        DWORD done = 0;
        if (!file_.read(buffer, static_cast<DWORD>(count), done))
            return false;  // reported by the file object
        if (done == count)
            return true;
        // A file cut short after its size was read: say so, or the failure text of validation
        // would name whatever failed before.
        VX_REPORT(cb_, "ReadFile", ERROR_HANDLE_EOF, file_.path());
        return false;
    }

private:
    file_handle& file_;
    uint64_t size_;
    api_error_cb* cb_;
};

}  // namespace

bool load_file_index(const std::wstring& package_path, file_index& index, api_error_cb* cb)
{
    file_handle file;
    if (!file.open(package_path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                   FILE_ATTRIBUTE_NORMAL, cb))
        return false;
    uint64_t size = 0;
    if (!file.size(size))
        return false;
    file_source source(file, size, cb);
    return load_archive(source, index, cb);
}

bool read_whole_file(const std::wstring& path, std::string& out)
{
    file_handle file;
    if (!file.open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0))
        return false;
    uint64_t size = 0;
    if (!file.size(size) || size > max_whole_file)
        return false;
    out.resize(static_cast<size_t>(size));
    return size == 0 || file.read_exact(&out[0], static_cast<DWORD>(size));
}
