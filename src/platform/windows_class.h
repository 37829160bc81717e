#pragma once

// The Windows release the program runs on, as one number that other code compares: 4 and above
// is Windows Vista or later, 2 and 3 are the Windows Server 2003 family.
enum windows_class_id : int {
    windows_unknown = 0,
    windows_xp = 1,
    windows_server_2003 = 2,
    windows_server_2003_r2 = 3,
    windows_vista = 4,
    windows_server_2008 = 5,
    windows_server_2008_r2 = 6,
    windows_7 = 7,
    windows_server_2012 = 8,
    windows_8 = 9,
    windows_server_2012_r2 = 10,
    windows_8_1 = 11,
    windows_server_2016 = 12,
    windows_10 = 13,
    windows_server_2019 = 14,
    windows_11 = 15,
    windows_server_2022 = 16,
    windows_newer = 17,
};

// Product type 1 is a workstation; domain controllers and servers are the other types.
// server_r2 is the SM_SERVERR2 answer, consulted for version 5.2 only.
windows_class_id classify_windows(unsigned major, unsigned minor, unsigned product_type, unsigned build, bool server_r2);
// "Unknown" for 0, 17 and anything out of range (a number read from elsewhere may be any).
const char* windows_class_name(windows_class_id cls);

// The class of the running system, read once; it stays 0 (and is read again on the next call)
// while the version cannot be read.
windows_class_id windows_class();
