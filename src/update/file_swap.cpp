#include "update/file_swap.h"

#include <windows.h>

#include "platform/fs.h"
#include "platform/long_path.h"

namespace {

// Where the new bytes wait beside their target. A file of that name can only be left over from
// an update that was cut off, so it is replaced.
std::wstring beside(const std::wstring& path)
{
    return path + L".new";
}

}  // namespace

bool file_swap::replace(const std::wstring& path, const std::string& bytes, stamp_mode mode, api_error_cb* cb)
{
    const std::wstring staged = beside(path);
    if (!write_whole_file(staged, bytes.data(), bytes.size(), mode, cb))
        return false;
    const size_t kept_before = kept_.size();
    if (!kept_.keep(path, true, cb)) {
        (void)delete_file(staged);
        return false;
    }
    if (!lp_MoveFileExW(staged, path, MOVEFILE_WRITE_THROUGH)) {
        VX_REPORT(cb, "MoveFileEx", GetLastError(), staged, path);
        (void)delete_file(staged);
        return false;
    }
    // Nothing kept: there was no file at path before, and a rollback removes the new one.
    if (kept_.size() == kept_before)
        created_.push_back(path);
    else if (mode == stamp_mode::never)
        (void)kept_.carry_creation_time(path);
    return true;
}

void file_swap::roll_back()
{
    // New files first: a path that had no file before has nothing kept to come back.
    for (auto path = created_.rbegin(); path != created_.rend(); ++path)
        (void)lp_DeleteFileW(*path);
    created_.clear();
    kept_.restore();
}

void file_swap::commit()
{
    created_.clear();
    kept_.discard();
}
