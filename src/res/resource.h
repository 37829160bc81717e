#pragma once
// Resource identifiers shared by the resource script and the code.

#define IDI_APP 123

// String table
#define IDS_PACKAGE_CORRUPTED 101
#define IDS_SIGNATURE_UNVERIFIED 108
#define IDS_PACKAGE_NOT_FOUND 110
