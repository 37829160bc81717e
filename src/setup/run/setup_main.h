#pragma once

// The main routine: start-up, the direct or settings-file run, and the console ending.
// Returns the process exit code.
int setup_main(int argc, wchar_t** argv);
