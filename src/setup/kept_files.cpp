#include "setup/kept_files.h"

#include <windows.h>

#include "log/format.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/long_path.h"

namespace {

// A name beside the file that nothing else uses; a copy left by an earlier run is never replaced.
constexpr unsigned max_aside_names = 100;

std::wstring aside_name(const std::wstring& path, unsigned number)
{
    const std::string suffix = format(".%02u.kept", number);
    return path + std::wstring(suffix.begin(), suffix.end());
}

bool can_write_over(const std::wstring& path, DWORD attributes, api_error_cb* cb)
{
    // Asked of the attribute itself: a process with backup rights (or Wine run by root) could open
    // a read-only file for writing, and the installation must treat it alike everywhere.
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        VX_REPORT(cb, "$IsWritable", check_failed, path);
        return false;
    }
    unique_hfile probe(lp_CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe) {
        VX_REPORT(cb, "CreateFile", GetLastError(), path);
        return false;
    }
    return true;
}

}  // namespace

bool kept_files::keep(const std::wstring& path, bool writable, api_error_cb* cb)
{
    // One query answers whether there is a file, whether it may be written over, and the creation
    // time it keeps. Nothing there, or a folder, leaves nothing to keep.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(long_form(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    if (writable && !can_write_over(path, data.dwFileAttributes, cb))
        return false;
    for (unsigned number = 0; number < max_aside_names; ++number) {
        const std::wstring aside = aside_name(path, number);
        if (lp_MoveFileExW(path, aside, 0)) {
            kept_.push_back({path, aside, data.ftCreationTime});
            return true;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
            VX_REPORT(cb, "MoveFileEx", error, path, aside);
            return false;
        }
    }
    VX_REPORT(cb, "$KeepFile", check_failed, path);
    return false;
}

bool kept_files::carry_creation_time(const std::wstring& path) const
{
    for (auto file = kept_.rbegin(); file != kept_.rend(); ++file) {
        if (file->path != path)
            continue;
        unique_hfile written(
            lp_CreateFileW(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        return written && SetFileTime(written.get(), &file->created, nullptr, nullptr);
    }
    return false;
}

void kept_files::restore()
{
    // Last kept first: a path kept twice gets its oldest content back.
    for (auto file = kept_.rbegin(); file != kept_.rend(); ++file)
        (void)lp_MoveFileExW(file->aside, file->path, MOVEFILE_REPLACE_EXISTING);
    kept_.clear();
}

void kept_files::discard()
{
    for (const kept_file& file : kept_)
        (void)delete_file(file.aside);
    kept_.clear();
}
