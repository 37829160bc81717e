#pragma once
// Byte layout of the package archive appended behind the setup executable. Shared by the reader
// in the setup program and the package builder on the build machine; needs no Windows header.
//
//   [executable image][entry]...[entry][u32 archive start A][end marker "--tar-like-eof--"][trailer]
//   entry = u8 name length L (1..128), L name bytes (ASCII), u8 kind (0 stored, 1 raw DEFLATE),
//           u32 stored size, u32 decoded size, stored-size data bytes. Integers little-endian.
//
// The end marker must lie in the last 16384 bytes of the file (in a signed package: in the 16384
// bytes before the certificate table).
#include <cstddef>
#include <cstdint>

namespace archive_format {

constexpr char end_marker[] = "--tar-like-eof--";
constexpr size_t end_marker_size = sizeof end_marker - 1;
constexpr size_t start_field_size = 4;
constexpr size_t tail_window_size = 16384;
constexpr size_t max_name_length = 128;
constexpr size_t entry_header_fixed = 1 + 1 + 4 + 4;  // header length is L + this

enum entry_kind : uint8_t { kind_stored = 0, kind_deflated = 1 };

static_assert(end_marker_size == 16, "the end marker is 16 bytes");
static_assert(entry_header_fixed == 10, "an entry header is L + 10 bytes");

}  // namespace archive_format
