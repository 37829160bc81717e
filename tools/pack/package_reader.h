#pragma once
// Reads the archive of a package to check what the builder and the signer produced. The entries
// are parsed and decoded by the setup program's own rules (package/archive_parse.h). Only the
// search for the archive is plain on purpose: the first end marker in the last 16384 bytes, the
// start field before it. Unlike the setup program it does not stop its search at a certificate
// table, so it also finds an archive hidden inside one (the tamper tool relies on it, and the
// tests use it to show what a forger hid).
#include <cstdint>
#include <string>

#include "log/api_error.h"
#include <memory>

#include "package/archive_parse.h"

struct archive_view {
    uint32_t start = 0;      // file offset of the first entry
    size_t start_field = 0;  // file offset of the start field
    std::unique_ptr<memory_source> bytes;  // the package's bytes, which the index reads
    file_index index;                      // the entries from start up to the start field
};

// Reports $ArchiveCheckSize and $ArchiveFindEndMarker as the setup program does, and
// $ArchiveReadIndex with the entry (counted from 1) and the file offset where the parse stopped.
[[nodiscard]] bool read_archive(const std::string& package, archive_view& out, api_error_cb* cb = nullptr);

// An entry name is bytes in the archive, each widened to one UTF-16 unit by the setup program:
// entry_name gives the bytes back, archive_name widens bytes as the setup program does.
std::string entry_name(const file_index_entry& entry);
std::wstring archive_name(const std::string& bytes);
