#include "update/file_swap.h"

#include <windows.h>

#include "platform/fs.h"
#include "platform/long_path.h"

namespace {

// Where the new bytes wait beside their target.
std::wstring beside(const std::wstring& path)
{
    return path + L".new";
}

}  // namespace

bool file_swap::replace(const std::wstring& path, const std::string& bytes, stamp_mode mode, api_error_cb* cb)
{
    const std::wstring staged = beside(path);
    // Whatever has that name is left over from an update that was cut off, or was planted there
    // by someone who may write to the folder: a hard or symbolic link to a file of their choice
    // would have these bytes written through it. Its name is removed (deleting a link removes
    // the link, not what it points to; no attribute is changed, as a hard link shares them with
    // its target) and the file is made new; a name planted again in between fails the create.
    if (!lp_DeleteFileW(staged)) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            VX_REPORT(cb, "DeleteFile", error, staged);
            return false;
        }
    }
    if (!write_new_file(staged, bytes.data(), bytes.size(), mode, cb))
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
