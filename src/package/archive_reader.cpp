#include "package/archive_reader.h"

#include <windows.h>

#include "platform/file_handle.h"

namespace {

constexpr uint64_t max_whole_file = 16u << 20;

// The package file as a byte source, as long as the file index lives.
class file_source : public byte_source {
public:
    file_source(file_handle&& file, uint64_t size) : file_(std::move(file)), size_(size) {}
    uint64_t size() const override { return size_; }
    [[nodiscard]] bool read_at(uint64_t offset, void* buffer, size_t count) override
    {
        if (count > MAXDWORD || offset > static_cast<uint64_t>(INT64_MAX))
            return false;
        DWORD done = 0;
        if ((file_.position() != offset && !file_.seek(static_cast<int64_t>(offset), FILE_BEGIN)) ||
            !file_.read(buffer, static_cast<DWORD>(count), done)) {
            if (reporter)
                reporter->on_error(file_.last_error());
            return false;
        }
        if (done == count)
            return true;
        // A file cut short after its size was read: say so, or the failure text would name
        // whatever failed before.
        VX_REPORT(reporter, "ReadFile", ERROR_HANDLE_EOF, file_.path());
        return false;
    }

private:
    file_handle file_;
    uint64_t size_;
};

}  // namespace

bool load_file_index(const std::wstring& package_path, file_index& index, api_error_cb* cb)
{
    // Opened without a callback, which would outlive this call in the file object: failures are
    // passed on here. Sharing reading only: the package stays held against writers while the
    // index reads from it.
    file_handle file;
    uint64_t size = 0;
    if (!file.open(package_path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL) ||
        !file.size(size)) {
        if (cb)
            cb->on_error(file.last_error());
        return false;
    }
    std::unique_ptr<byte_source> source(new file_source(std::move(file), size));
    if (!load_archive(*source, index, cb))
        return false;
    index.owned = std::move(source);
    return true;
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
