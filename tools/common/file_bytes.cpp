/*
 * Reads and writes whole files as byte strings through C stdio. Each failure is reported to the
 * callback with the failing call's name, errno and the path. Both functions hold their stream in a
 * stdio_file, so every early return closes it.
 */
#include "file_bytes.h"

#include <cerrno>
#include <cstdio>

#include "stdio_file.h"

bool read_file_bytes(const std::string& path, std::string& out, api_error_cb* cb)
{
    // out is emptied first, so after a failure it holds only what was read before the error and
    // never any earlier contents.
    out.clear();
    stdio_file file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        VX_REPORT(cb, "fopen", static_cast<unsigned long>(errno), "%s", path.c_str());
        return false;
    }
    char buffer[65536];
    for (;;) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        out.append(buffer, got);
        // A short read means end of file or an error, and ferror below tells them apart. For a
        // file of exactly 65536 bytes, the first read fills the buffer and a second read returns
        // 0.
        if (got < sizeof buffer)
            break;
    }
    if (std::ferror(file.get())) {
        VX_REPORT(cb, "fread", static_cast<unsigned long>(errno), "%s", path.c_str());
        return false;
    }
    return true;
}

bool write_file_bytes(const std::string& path, const std::string& data, api_error_cb* cb)
{
    stdio_file file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        VX_REPORT(cb, "fopen", static_cast<unsigned long>(errno), "%s", path.c_str());
        return false;
    }
    if (std::fwrite(data.data(), 1, data.size(), file.get()) != data.size()) {
        VX_REPORT(cb, "fwrite", static_cast<unsigned long>(errno), "%s", path.c_str());
        return false;
    }
    // A full disk may only show when the buffered tail is flushed.
    if (std::fclose(file.release()) != 0) {
        VX_REPORT(cb, "fclose", static_cast<unsigned long>(errno), "%s", path.c_str());
        return false;
    }
    return true;
}
