#pragma once
// Files an installation writes over are kept aside, renamed in their own folder (no copy, no
// second volume), until the installation has succeeded: a rollback puts each back as it was,
// bytes, attributes and times, instead of deleting what the user had.
#include <windows.h>

#include <string>
#include <vector>

#include "log/api_error.h"

class kept_files {
public:
    kept_files() = default;
    kept_files(const kept_files&) = delete;
    kept_files& operator=(const kept_files&) = delete;

    // Renames an existing file at path aside; nothing to do when there is none. With writable set,
    // a file that could not be written over (read-only, or open elsewhere without sharing) is
    // refused with the "CreateFile" failure, as writing over it would have been.
    [[nodiscard]] bool keep(const std::wstring& path, bool writable, api_error_cb* cb);
    // Gives the file now written at path the creation time of the file kept aside for it, so that
    // a file written over keeps its creation time. False when nothing was kept for path.
    bool carry_creation_time(const std::wstring& path) const;
    // Puts every kept file back under its name, replacing what stands there now. Silent.
    void restore();
    // Deletes the kept copies: the installation stands. Silent.
    void discard();

    size_t size() const { return kept_.size(); }

private:
    struct kept_file {
        std::wstring path;
        std::wstring aside;
        FILETIME created;
    };
    std::vector<kept_file> kept_;
};
