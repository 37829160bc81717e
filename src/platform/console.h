#pragma once

// The console that console mode writes its log lines to. open_console allocates it, switches its
// output to UTF-8 with quick-edit on, and reopens the C streams on it (unbuffered). It is opened
// at most once a process, on the main thread before any worker starts: a second call is a
// programming error. False when the system gives no console.
[[nodiscard]] bool open_console();
// 120 columns by 40 rows, window and buffer alike; nothing when no console is open.
void size_console();
