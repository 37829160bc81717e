#pragma once
#include <cstddef>
#include <string>

#include "log/api_error.h"
#include "package/archive_parse.h"

// Whether write_whole_file puts the creation stamp on the file it wrote.
enum class stamp_mode : int {
    never = -1,
    when_created = 0,  // only a file that did not exist before
    always = 1,
};

// Creates or overwrites the file (no sharing while it is written) with exactly these bytes,
// flushed to the disk. A file that could not be written whole is deleted again, so no truncated
// file stays behind. Reports "CreateFile", "WriteFile", "FlushFileBuffer" or "SetFileTime".
[[nodiscard]] bool write_whole_file(const std::wstring& path, const void* bytes, size_t size, stamp_mode mode,
                                    api_error_cb* cb = nullptr);
// The same for a file that must not exist yet: a name already taken, by a file or by a link to
// one, fails the create ("CreateFile") and nothing is written through it.
[[nodiscard]] bool write_new_file(const std::wstring& path, const void* bytes, size_t size, stamp_mode mode,
                                  api_error_cb* cb = nullptr);
// The same with the bytes of an archive entry, read from the package and written as they are
// decoded, in bounded memory; a stream that fails midway leaves no file. Reports as stream_entry
// does as well.
[[nodiscard]] bool write_entry_file(const std::wstring& path, const file_index& index, const file_index_entry& entry,
                                    stamp_mode mode, api_error_cb* cb = nullptr);
