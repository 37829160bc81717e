#pragma once
// A recursive copy of a folder's contents (the configuration template), undone by itself when it
// fails part way.
#include <string>
#include <vector>

#include "log/api_error.h"
#include "log/logger.h"

// The copy buffer's size: large enough that big files take few system calls.
constexpr size_t copy_buffer_size = 524288;

// Copies every file and folder below source into destination (both created plain: normal
// attributes, fresh times). Symbolic links and junctions are neither copied nor entered. On a
// failure every file written and every folder created by this call is removed again.
[[nodiscard]] bool copy_folder(const std::wstring& source, const std::wstring& destination, logger& log,
                               api_error_cb* cb = nullptr);

// Copies one file's contents through buffer (at least 1,024 bytes). A destination that could not
// be written whole is deleted.
[[nodiscard]] bool copy_one_file(const std::wstring& source, const std::wstring& destination,
                                 std::vector<unsigned char>& buffer, api_error_cb* cb = nullptr);
