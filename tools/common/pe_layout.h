#pragma once
// Just enough of the PE file layout for the tools: where the checksum and the certificate table
// (the Authenticode signature, data directory 4) are. Both the 32-bit and the 64-bit optional
// header are understood.
#include <cstddef>
#include <cstdint>
#include <string>

#include "log/api_error.h"

struct pe_layout {
    size_t checksum_field = 0;      // file offset of the optional header's CheckSum
    size_t security_directory = 0;  // file offset of data directory 4: u32 file offset, u32 size
    uint32_t cert_table_offset = 0;
    uint32_t cert_table_size = 0;   // 0 when the file is not signed
};

[[nodiscard]] bool read_pe_layout(const std::string& image, pe_layout& out, api_error_cb* cb = nullptr);

// The image checksum as the system's loader computes it (the CheckSum field itself counts as 0).
uint32_t pe_checksum(const std::string& image, size_t checksum_field);
