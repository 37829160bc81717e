#pragma once
// Resource identifiers shared by the resource script and the code.

#define IDI_APP 123

// The welcome page's logo: a PNG image under a resource type of our own, since PNG has none
// among the system's types.
#define RT_LOGO_PNG 1000
#define IDR_LOGO 126

// String table
#define IDS_PACKAGE_CORRUPTED 101
#define IDS_SIGNATURE_UNVERIFIED 108
#define IDS_PACKAGE_NOT_FOUND 110
