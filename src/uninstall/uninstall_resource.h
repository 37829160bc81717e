/*
 * Numbers the uninstaller's icon and its message strings; the IDS_UN_ values name the strings that
 * ask() and tell() load.
 */
#pragma once
// Resource identifiers of the uninstaller (uninstall.rc).
#define IDI_UNINSTALL_APP 1

#define IDS_UN_QUESTION 100
#define IDS_UN_UNKNOWN_OPTION 101
#define IDS_UN_NO_RECORD 102
#define IDS_UN_STILL_RUNNING 103
#define IDS_UN_NO_RIGHTS 104
#define IDS_UN_FAILED 105
#define IDS_UN_NO_COPY 106
#define IDS_UN_RESTART_FAILED 107
#define IDS_UN_RECORD_TOO_LARGE 108
#define IDS_UN_REFUSED 109
#define IDS_UN_BAD_FOLDER 110
#define IDS_UN_ANOTHER_RUN 111
