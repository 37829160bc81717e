#pragma once
// Builds the package archive and appends it, with its start field and end marker, to a copy of the
// setup executable (layout in package/archive_format.h).
#include <cstdint>
#include <string>
#include <vector>

#include "deflate_best.h"
#include "log/api_error.h"

struct pack_entry {
    std::string name;
    std::string data;  // the file's bytes
};

// A name the archive can hold: 1 to 128 bytes, every byte ASCII (the reader widens each byte to
// one UTF-16 unit, so anything else would come out as a different name).
bool is_storable_name(const std::string& name);

// Appends one entry: raw DEFLATE when that is smaller than the data, stored otherwise.
[[nodiscard]] bool append_entry(std::string& archive, const pack_entry& entry, const deflate_options& options,
                                api_error_cb* cb = nullptr);

// package := setup + archive + u32 start (the setup's size) + end marker. The setup must not be
// signed yet: a certificate table in the middle of the file would no longer cover its end.
[[nodiscard]] bool build_package(const std::string& setup, const std::string& archive, std::string& package,
                                 api_error_cb* cb = nullptr);

// The archive, start field and end marker for an archive placed at file offset start.
std::string archive_trailer(uint32_t start);
