/*
 * Checks classify_windows against a table of major, minor, product type, build number and R2 flag,
 * and checks the display name of each class, without asking the running system. Rows sit on either
 * side of each boundary. Builds split Windows 10 from 11 and separate the server years, and the
 * product type splits workstation from server. Versions that are out of range or that wrap must
 * land in unknown or newer.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/windows_class.h"

namespace {

// The dc rows show that a domain controller classifies the same way as a server of the same
// version.
constexpr unsigned ws = 1;      // VER_NT_WORKSTATION
constexpr unsigned dc = 2;      // VER_NT_DOMAIN_CONTROLLER
constexpr unsigned server = 3;  // VER_NT_SERVER

TEST(sys_windows_class, versions_map_to_classes)
{
    // Boundary pairs: build 21999 is Windows 10 and 22000 is 11; server 17676 is 2016 and 17677 is
    // 2019; 20347 is 2019 and 20348 is 2022. A gap inside 6.x (6.4) is unknown, but anything above
    // 10.0 (10.1, 11.0, all ones) is newer. A major wrapped to 4 would match the 4.0 row and give
    // unknown, yet the expected answer is newer.
    const struct {
        unsigned major, minor, type, build;
        bool r2;
        windows_class_id cls;
    } cases[] = {
        {5, 0, ws, 2195, false, windows_unknown},
        {5, 1, ws, 2600, false, windows_xp},
        {5, 2, server, 3790, false, windows_server_2003},
        {5, 2, ws, 3790, false, windows_server_2003},  // 64-bit Windows XP
        {5, 2, server, 3790, true, windows_server_2003_r2},
        {5, 1, ws, 2600, true, windows_xp},            // the R2 answer only matters for 5.2
        {6, 0, ws, 6002, false, windows_vista},
        {6, 0, server, 6002, false, windows_server_2008},
        {6, 1, ws, 7601, false, windows_7},
        {6, 1, server, 7601, false, windows_server_2008_r2},
        {6, 1, dc, 7601, false, windows_server_2008_r2},
        {6, 2, ws, 9200, false, windows_8},
        {6, 2, server, 9200, false, windows_server_2012},
        {6, 3, ws, 9600, false, windows_8_1},
        {6, 3, dc, 9600, false, windows_server_2012_r2},
        {6, 4, ws, 9841, false, windows_unknown},
        {10, 0, ws, 10240, false, windows_10},
        {10, 0, ws, 19045, false, windows_10},
        {10, 0, ws, 21999, false, windows_10},
        {10, 0, ws, 22000, false, windows_11},
        {10, 0, ws, 22621, false, windows_11},
        {10, 0, server, 14393, false, windows_server_2016},
        {10, 0, server, 17676, false, windows_server_2016},
        {10, 0, server, 17677, false, windows_server_2019},
        {10, 0, dc, 17763, false, windows_server_2019},
        {10, 0, server, 20347, false, windows_server_2019},
        {10, 0, server, 20348, false, windows_server_2022},
        {10, 0, server, 26100, false, windows_server_2022},
        {10, 1, ws, 1, false, windows_newer},
        {11, 0, ws, 30000, false, windows_newer},
        {4, 0, ws, 1381, false, windows_unknown},
        {0, 0, 0, 0, false, windows_unknown},
        {0xFFFFFFFFu, 0xFFFFFFFFu, ws, 0, false, windows_newer},
        {0x1999999Au, 0, ws, 0, false, windows_newer},  // major * 10 wraps to 4 in 32 bits
    };
    // Each failure prints the row's inputs, so the failing case can be found in the table.
    for (const auto& c : cases)
        EXPECT_EQ(classify_windows(c.major, c.minor, c.type, c.build, c.r2), c.cls)
            << c.major << "." << c.minor << " type " << c.type << " build " << c.build;
}

TEST(sys_windows_class, names)
{
    // Unknown and newer share the name Unknown, and so do the cast values 18 and -1, which check
    // how the lookup handles ids beyond its table.
    EXPECT_STREQ(windows_class_name(windows_unknown), "Unknown");
    EXPECT_STREQ(windows_class_name(windows_server_2003_r2), "WS 2003 R2");
    EXPECT_STREQ(windows_class_name(windows_vista), "Windows Vista");
    EXPECT_STREQ(windows_class_name(windows_8_1), "Windows 8.1");
    EXPECT_STREQ(windows_class_name(windows_11), "Windows 11");
    EXPECT_STREQ(windows_class_name(windows_server_2022), "WS 2022");
    EXPECT_STREQ(windows_class_name(windows_newer), "Unknown");
    EXPECT_STREQ(windows_class_name(static_cast<windows_class_id>(18)), "Unknown");
    EXPECT_STREQ(windows_class_name(static_cast<windows_class_id>(-1)), "Unknown");
    // Every known class has its own name.
    for (int a = 1; a < windows_newer; ++a)
        for (int b = a + 1; b < windows_newer; ++b)
            EXPECT_STRNE(windows_class_name(static_cast<windows_class_id>(a)), windows_class_name(static_cast<windows_class_id>(b)))
                << a << " " << b;
}

}  // namespace
