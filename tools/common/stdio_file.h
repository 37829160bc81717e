#pragma once
// Owner of a C stdio stream: closes it once, never copied.
#include <cstdio>

class stdio_file {
public:
    explicit stdio_file(std::FILE* file = nullptr) : file_(file) {}
    stdio_file(const stdio_file&) = delete;
    stdio_file& operator=(const stdio_file&) = delete;
    ~stdio_file() { if (file_) std::fclose(file_); }

    explicit operator bool() const { return file_ != nullptr; }
    std::FILE* get() const { return file_; }
    std::FILE* release() { std::FILE* file = file_; file_ = nullptr; return file; }

private:
    std::FILE* file_;
};
