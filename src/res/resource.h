#pragma once
// Resource identifiers shared by the resource script and the code.

#define IDI_APP 123

// The welcome page's logo: a PNG image under a resource type of our own, since PNG has none
// among the system's types.
#define RT_LOGO_PNG 1000
#define IDR_LOGO 126

// The command line's help text: its length (4 bytes, little-endian), then the text as raw DEFLATE.
#define IDR_HELP 127

// String table
#define IDS_PACKAGE_CORRUPTED 101
// The update: its question, its result, and the early-beta refusal.
#define IDS_UPDATE_QUESTION 102
#define IDS_UPDATE_FAILED 104
#define IDS_UPDATE_SUCCEEDED 105
#define IDS_EARLY_BETA_SERVICE 106
#define IDS_SIGNATURE_UNVERIFIED 108
#define IDS_PACKAGE_NOT_FOUND 110

// Dialog templates of the windows and pages
#define IDD_FRAME 101
#define IDD_LICENSE 103
#define IDD_INSTALL 105
#define IDD_UPDATE 121
#define IDD_WELCOME 124
#define IDD_CONFIG 126
#define IDD_VALIDATE 127

// Controls of the windows and pages
#define IDC_LOCATION 1005
#define IDC_BROWSE 1001
#define IDC_NEXT 1002
#define IDC_SEPARATOR 1010
#define IDC_ACCEPT 1012
#define IDC_FOR_EVERYONE 1016
#define IDC_FOR_MYSELF 1017
#define IDC_LOGO 1023
#define IDC_TAGLINE 1024
#define IDC_LICENSE_VIEW 1028
#define IDC_BUSY_TEXT 1029
#define IDC_STATUS_VIEW 1005

// Texts of the windows and pages
#define IDS_FOLDER_NOT_EMPTY 103
#define IDS_BROWSE_TITLE 200
#define IDS_INSTALL_BUTTON 201
#define IDS_CANCEL_BUTTON 202
#define IDS_PLEASE_WAIT 203
#define IDS_CANCELLING 204
#define IDS_RUN_APP 205
#define IDS_EXIT 206
#define IDS_RESTART_FAILED 401
// Why an installation folder or group is refused (the values of folder_verdict); kept beside 401,
// in its block of sixteen.
#define IDS_FOLDER_NOT_FULL_PATH 402
#define IDS_FOLDER_LONG_FORM 403
#define IDS_FOLDER_TOO_LONG 404
#define IDS_FOLDER_DRIVE_ROOT 405
#define IDS_FOLDER_IN_WINDOWS 406
#define IDS_FOLDER_IS_FILE 407
#define IDS_GROUP_NOT_A_NAME 408

// Why an update failed: the update's failure mark is the identifier of its text.
#define IDS_UPDATE_NO_EXE_FOLDER 300
#define IDS_UPDATE_NO_LOCATION 301
#define IDS_UPDATE_STILL_RUNNING 302
#define IDS_UPDATE_EXE_NOT_WRITTEN 303
#define IDS_UPDATE_FILES_NOT_WRITTEN 304
