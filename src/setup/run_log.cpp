/*
 * Opens the run's log files as C streams over append-only system handles, so every write lands at
 * the file's current end. A handle is opened first and then handed to a runtime descriptor and a
 * stream. After that hand-over the stream owns the handle, and closing the stream closes the file.
 * A named log can be emptied first. A temporary log is created new under a name built from the
 * time, and a suffix is tried when that name is taken.
 */
#include "setup/run_log.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cwchar>

#include "platform/fs.h"
#include "platform/handles.h"

namespace {

// Sharing all three lets other processes read, append to or delete the file while it is open.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Append-only access: the system puts every write at the current end of the file, whoever else
// wrote there in between.
bool open_append_handle(const std::wstring& path, DWORD disposition, unique_hfile& file,
                        api_error_cb* cb)
{
    file.reset(CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, share_all, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file)
        return true;
    VX_REPORT(cb, "CreateFile", GetLastError(), path);
    return false;
}

bool stream_over(unique_hfile& file, FILE*& stream, const std::wstring& path, api_error_cb* cb)
{
    // _O_APPEND and _O_TEXT match the handle's append-only access and the CR LF line endings.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_APPEND | _O_TEXT);
    if (fd < 0) {
        VX_REPORT(cb, "_open_osfhandle", ERROR_TOO_MANY_OPEN_FILES, path);
        return false;
    }
    file.release();  // the descriptor owns the handle now
    stream = _wfdopen(fd, L"a");
    if (!stream) {
        // Closing the descriptor also closes the handle it now owns.
        _close(fd);
        VX_REPORT(cb, "_wfdopen", ERROR_TOO_MANY_OPEN_FILES, path);
        return false;
    }
    return true;
}

}  // namespace

std::wstring temporary_log_name(const local_time& t, unsigned attempt)
{
    wchar_t suffix[16] = L"";
    // Attempt 1 gets no suffix, and attempt 3 adds -3 before .log.
    if (attempt > 1)
        swprintf(suffix, 16, L"-%u", attempt);
    wchar_t name[64];
    swprintf(name, 64, L"valmox2-setup-%04u%02u%02u-%02u%02u%02u%s.log", t.year, t.month, t.day, t.hour, t.minute,
             t.second, suffix);
    return name;
}

bool absolute_log_path(const std::wstring& path, std::wstring& absolute, api_error_cb* cb)
{
    // The first call answers the size needed with the terminator included. The second answers the
    // characters written without it, so a 10-character result gives needed 11 and length 10.
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed != 0) {
        absolute.assign(needed, L'\0');
        const DWORD length = GetFullPathNameW(path.c_str(), needed, &absolute[0], nullptr);
        // A length at or above needed means the answer no longer fits, and that counts as a
        // failure.
        if (length != 0 && length < needed) {
            absolute.resize(length);
            return true;
        }
    }
    VX_REPORT(cb, "GetFullPathName", GetLastError(), path);
    return false;
}

bool open_log_stream(const std::wstring& path, bool append, FILE*& stream, api_error_cb* cb)
{
    stream = nullptr;
    if (!append) {
        // Emptied through a handle of its own: the append-only handle may not shorten the file.
        const unique_hfile emptied(
            CreateFileW(path.c_str(), GENERIC_WRITE, share_all, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        // The emptying handle closes at the end of this block, before the append handle opens the
        // file.
        if (!emptied) {
            VX_REPORT(cb, "CreateFile", GetLastError(), path);
            return false;
        }
    }
    unique_hfile file;
    // OPEN_ALWAYS also creates the file when it does not exist yet.
    return open_append_handle(path, OPEN_ALWAYS, file, cb) && stream_over(file, stream, path, cb);
}

bool open_temporary_log(std::wstring& path, FILE*& stream, api_error_cb* cb)
{
    stream = nullptr;
    std::wstring folder;
    if (!get_temp_folder(folder, cb))
        return false;
    const local_time now = system_local_time();
    // Up to 20 names are tried for the same second. The attempts pass no callback, so only the
    // final failure is reported.
    for (unsigned attempt = 1; attempt <= 20; ++attempt) {
        path = folder + temporary_log_name(now, attempt);
        unique_hfile file;
        if (open_append_handle(path, CREATE_NEW, file, nullptr))
            return stream_over(file, stream, path, cb);
        // Only a name that is already taken moves on to the next attempt; any other error ends the
        // loop at once.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    VX_REPORT(cb, "CreateFile", GetLastError(), path);
    return false;
}
