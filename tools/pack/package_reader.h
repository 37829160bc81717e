#pragma once
// Reads the archive of a package by the plain rule: the first end marker in the last 16384 bytes,
// the start field before it, entries back to back up to the start field. Used to check what the
// builder and the signer produced. Unlike the setup program it does not stop its search at a
// certificate table, so it also finds an archive hidden inside one (the tamper tool relies on it).
#include <cstdint>
#include <string>
#include <vector>

#include "log/api_error.h"

struct archive_entry_view {
    std::string name;
    uint8_t kind = 0;
    uint32_t stored_size = 0;
    uint32_t decoded_size = 0;
    size_t data_offset = 0;  // absolute file offset of the first data byte
};

struct archive_view {
    uint32_t start = 0;        // file offset of the first entry
    size_t start_field = 0;    // file offset of the start field
    std::vector<archive_entry_view> entries;
};

[[nodiscard]] bool read_archive(const std::string& package, archive_view& out, api_error_cb* cb = nullptr);

// The decoded bytes of one entry.
[[nodiscard]] bool entry_bytes(const std::string& package, const archive_entry_view& entry, std::string& out,
                               api_error_cb* cb = nullptr);
