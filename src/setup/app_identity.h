#pragma once
#include <windows.h>

#include "setup/product.h"

// Process-wide values set once at start-up and read by the message box and the windows.
struct app_identity {
    HINSTANCE instance = nullptr;
    const wchar_t* title = product::setup_title;
    HICON icon = nullptr;
};

app_identity& app_id();
