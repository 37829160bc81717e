#pragma once
// A file version as its resource gives it: major, minor, build, revision. No Windows header: the
// settings sets and the rules that compare versions build natively too.
#include <cstdint>
#include <string>

struct file_version {
    uint32_t parts[4] = {0, 0, 0, 0};

    uint32_t major_part() const { return parts[0]; }
    uint32_t minor_part() const { return parts[1]; }
    uint32_t build_part() const { return parts[2]; }
    uint32_t revision_part() const { return parts[3]; }
    // 0.0.0.0 stands for "no version": a file without a version resource, or nothing installed.
    bool is_zero() const { return parts[0] == 0 && parts[1] == 0 && parts[2] == 0 && parts[3] == 0; }
};

// Compares part by part, major first: 1.81.23.0 < 1.81.100.0 < 2.0.0.0.
int compare_versions(const file_version& a, const file_version& b);
inline bool operator==(const file_version& a, const file_version& b) { return compare_versions(a, b) == 0; }
inline bool operator!=(const file_version& a, const file_version& b) { return compare_versions(a, b) != 0; }
inline bool operator<(const file_version& a, const file_version& b) { return compare_versions(a, b) < 0; }
inline bool operator>(const file_version& a, const file_version& b) { return compare_versions(a, b) > 0; }

// "1.81.23.0".
std::string version_text(const file_version& version);
