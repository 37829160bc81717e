#pragma once
// Replaces files whole, so that an update that fails half-way leaves the installation it found:
// each new file is written beside its target and only then takes the target's name, and each file
// it replaces is kept aside until the whole update stands. A write that fails midway (a full
// disk) therefore never leaves a truncated executable, and a failure after some files were
// replaced puts every one of them back, byte for byte, with its attributes and times.
#include <string>
#include <vector>

#include "log/api_error.h"
#include "setup/kept_files.h"
#include "setup/write_whole_file.h"

class file_swap {
public:
    file_swap() = default;
    file_swap(const file_swap&) = delete;
    file_swap& operator=(const file_swap&) = delete;
    // A swap neither committed nor rolled back puts the old files back.
    ~file_swap() { roll_back(); }

    // Puts bytes at path. stamp_mode::always gives the new file a fresh creation stamp;
    // stamp_mode::never lets it keep the creation time of the file it replaces. A target that is
    // read-only or open elsewhere without sharing is refused ("$IsWritable", "CreateFile") before
    // anything is written. A file or link at path + ".new" is removed first and never written
    // through. Reports "DeleteFile", "CreateFile", "WriteFile", "FlushFileBuffer", "SetFileTime"
    // or "MoveFileEx" as well.
    [[nodiscard]] bool replace(const std::wstring& path, const std::string& bytes, stamp_mode mode, api_error_cb* cb);
    // Puts back every file replaced so far and removes the files that were new. Silent.
    void roll_back();
    // The new files stand: the kept copies are deleted. Silent.
    void commit();

private:
    kept_files kept_;
    std::vector<std::wstring> created_;
};
