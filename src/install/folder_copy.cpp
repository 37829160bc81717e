/*
 * Copies a folder tree by walking two parallel lists of source and destination folders by index.
 * copy_folder seeds the lists with the two roots. copy_folder_at makes each destination folder and
 * lists the matching source, and copy_entry either inserts a subfolder into the lists or copies a
 * file through the walk's shared buffer with copy_one_file. Every folder this call creates and
 * every file it writes is recorded, so a failure at any position hands the whole record to
 * roll_back.
 */
#include "install/folder_copy.h"

#include <windows.h>

#include "log/utf8.h"
#include "platform/file_handle.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/long_path.h"
#include "platform/path.h"

namespace {

// One call's state: the folders still to walk (source and destination side by side, each with a
// trailing backslash) and what has been made so far, for the roll back.
struct copy_walk {
    std::vector<std::wstring> sources;
    std::vector<std::wstring> destinations;
    std::vector<std::wstring> created_folders;
    std::vector<std::wstring> written_files;
    // Allocated once per walk and reused for every file, rather than once per file.
    std::vector<unsigned char> buffer = std::vector<unsigned char>(copy_buffer_size);
    size_t root_length = 0;  // of the source root, for the relative names in the log
};

bool is_dot_entry(const wchar_t* name)
{
    // Matches exactly "." and "..", and reads name[2] only when name[1] is a dot, so it never
    // reads past the terminator; ".x" and "..x" are ordinary entries.
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

std::string relative_name(const copy_walk& walk, const std::wstring& path)
{
    return to_utf8(path.substr(walk.root_length));
}

void roll_back(const copy_walk& walk)
{
    // Files go first so that the folders are empty when their turn comes; failures are ignored so
    // that the rest is still undone.
    for (const std::wstring& file : walk.written_files)
        (void)delete_file(file);
    // Newest first: a subfolder is removed before the folder it was created in.
    for (auto folder = walk.created_folders.rbegin(); folder != walk.created_folders.rend(); ++folder)
        (void)remove_folder(*folder);
}

bool copy_entry(copy_walk& walk, size_t position, const WIN32_FIND_DATAW& entry, logger& log, api_error_cb* cb)
{
    // Built as copies before the inserts below, which may reallocate the vectors.
    const std::wstring source = walk.sources[position] + entry.cFileName;
    const std::wstring destination = walk.destinations[position] + entry.cFileName;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Right after the current folder: each subfolder is walked before the rest of the list.
        walk.sources.insert(walk.sources.begin() + static_cast<std::ptrdiff_t>(position + 1), source + L'\\');
        walk.destinations.insert(walk.destinations.begin() + static_cast<std::ptrdiff_t>(position + 1),
                                 destination + L'\\');
        return true;
    }
    log.write(4, "  %s  %s\n", "Copying ", relative_name(walk, source).c_str());
    if (!copy_one_file(source, destination, walk.buffer, cb))
        return false;
    walk.written_files.push_back(destination);
    return true;
}

bool copy_folder_at(copy_walk& walk, size_t position, logger& log, api_error_cb* cb)
{
    // The root itself (position 0) is not logged.
    if (position > 0)
        log.write(4, "  %s  %s\n", "Creating", relative_name(walk, walk.sources[position]).c_str());
    const std::wstring destination = walk.destinations[position];
    // A destination folder that already exists is used as it is and is not recorded, so the roll
    // back leaves it in place.
    if (!is_folder(destination)) {
        if (!create_folder(destination, nullptr, cb))
            return false;
        walk.created_folders.push_back(destination);
    }
    WIN32_FIND_DATAW entry;
    // The source ends in a backslash, so appending "*" lists the folder's contents.
    unique_hfind find(lp_FindFirstFileW(walk.sources[position] + L"*", &entry));
    if (!find)
        return true;  // a folder that cannot be listed is left out
    do {
        // A reparse point is skipped whether it is a file or a folder, so links are neither copied
        // nor followed.
        if (is_dot_entry(entry.cFileName) || (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        if (!copy_entry(walk, position, entry, log, cb))
            return false;
    } while (FindNextFileW(find.get(), &entry));
    // A false FindNextFileW ends the loop; only ERROR_NO_MORE_FILES means that the listing is
    // complete.
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) {
        VX_REPORT(cb, "FindNextFile", error, walk.sources[position]);
        return false;
    }
    return true;
}

}  // namespace

bool copy_folder(const std::wstring& source, const std::wstring& destination, logger& log, api_error_cb* cb)
{
    copy_walk walk;
    walk.sources.push_back(with_backslash(source));
    walk.destinations.push_back(with_backslash(destination));
    // The trailing backslash is counted, so the logged names start without it. For a root of
    // "C:\t\", root_length is 5, and "C:\t\a\b" logs as "a\b".
    walk.root_length = walk.sources[0].size();
    // The lists grow while they are walked.
    for (size_t position = 0; position < walk.sources.size(); ++position) {
        // Roll back covers everything made at the earlier positions too, not only at the failing
        // one.
        if (!copy_folder_at(walk, position, log, cb)) {
            roll_back(walk);
            return false;
        }
    }
    return true;
}

bool copy_one_file(const std::wstring& source, const std::wstring& destination, std::vector<unsigned char>& buffer,
                   api_error_cb* cb)
{
    VX_ASSERT(buffer.size() >= 1024, "copy_one_file: buffer too small");
    file_handle in;
    // The source is shared for reading and writing so that a file others hold open can still be
    // read. The destination is truncated by CREATE_ALWAYS if it exists.
    if (!in.open(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, cb))
        return false;
    file_handle out;
    if (!out.open(destination, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, cb))
        return false;
    // The cap keeps the size within a DWORD. With the default 524288-byte buffer, chunk is 524288.
    const DWORD chunk = static_cast<DWORD>(buffer.size() < 0x40000000 ? buffer.size() : 0x40000000);
    for (;;) {
        DWORD done = 0;
        if (!in.read(buffer.data(), chunk, done))
            break;
        // A zero-byte read marks the end of the file and is the only successful exit.
        if (done == 0)
            return true;
        if (!out.write(buffer.data(), done))
            break;
    }
    // The handle is closed first because it was opened without delete sharing, which would make
    // the deletion fail.
    out.close();
    (void)delete_file(destination);
    return false;
}
