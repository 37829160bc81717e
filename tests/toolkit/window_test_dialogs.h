#pragma once
// Identifiers of the dialog templates compiled into window_test (window_test_dialogs.rc).

#define DLG_MODAL 100
#define IDC_ACT 100
#define IDC_CHECK 101
#define IDC_EDIT 102
#define IDC_LABEL 103

#define DLG_HOST 200
#define IDC_HOST 201
#define IDC_OWNER_DRAWN 202

// Templates for the font patch, each with items of its own kind so a moved item is noticed.
#define DLG_FONT_TAHOMA 300
#define DLG_NO_FONT 301
#define DLG_FONT_NO_ITEMS 302
#define DLG_NO_FONT_NO_ITEMS 303
#define DLG_FONT_LONG_FACE 304
