#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One entry of the package archive. Entries own no data: extraction copies from the image.
struct file_index_entry {
    std::wstring name;
    uint32_t stored_size = 0;
    uint32_t data_offset = 0;  // of the first data byte, within the archive image
    uint8_t kind = 0;          // 0 stored, 1 raw DEFLATE
    uint32_t decoded_size = 0;
};

// The package archive read into memory once per run, and its entries in archive order.
struct file_index {
    std::string image;  // the file's bytes from the archive start up to the start field
    std::vector<file_index_entry> entries;
};
