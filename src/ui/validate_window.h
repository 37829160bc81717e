#pragma once
// The window that says the package is being checked. It appears only when the check takes longer
// than half a second, and once shown it stays for at least a second, so that it never flickers.

// Starts the window's thread; nothing is shown when it cannot be started. Only one at a time.
void show_validation_window();
// Asks the window to go and waits until it has; harmless when none was started.
void close_validation_window();
