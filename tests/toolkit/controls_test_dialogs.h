#pragma once
// Identifiers of the dialog template compiled into toolkit_controls_test (controls_test_dialogs.rc).

#define DLG_CONTROLS 400
#define IDC_PAINTED 401
#define IDC_IMAGE 402
#define IDC_LOCATION 403
#define IDC_PLAIN_EDIT 404
#define IDC_SECOND_EDIT 405
