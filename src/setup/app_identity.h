#pragma once
#include <windows.h>

// Process-wide values set once at start-up and read by the message box and the windows.
struct app_identity {
    HINSTANCE instance = nullptr;
    const wchar_t* title = L"Valmox 2 Setup";
    HICON icon = nullptr;
};

app_identity& app_id();
