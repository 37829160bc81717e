#pragma once
// The shake that draws the eye to a field whose input was refused.
#include <windows.h>

#include <vector>

// Moves the windows (children of one parent) 2 pixels down, 2 up and back to where they were,
// redrawing each step and pausing 50 ms between steps; the first window gets the focus at the end.
// Every window ends exactly at the position it had at the start.
void shake(const std::vector<HWND>& windows);
