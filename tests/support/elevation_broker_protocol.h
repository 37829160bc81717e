#pragma once
// What the test builds of the setup and the uninstaller (brokered_shell_execute.cpp) ask of the
// elevation broker (tests/fixtures/elevation_broker.cpp), one request and one reply per
// connection of its message pipe.
//
// Request: the asking process's id, then "<program>\0<parameters>\0<current folder>\0" in UTF-16.
// Reply: the broker's error (0 when the program was started) and the started process's handle
// as a value in the asking process (0 when the broker hands back none).
#include <windows.h>

// The pipe's name (\\.\pipe\...), handed from the test to the programs it starts.
inline constexpr wchar_t elevation_broker_variable[] = L"VALMOX2_ELEVATION_BROKER";

struct broker_reply {
    DWORD error;
    DWORD process;
};

inline constexpr DWORD broker_request_limit = 65536;
