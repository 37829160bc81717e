#pragma once
#include <string>

// The console that console mode writes its log lines to. open_console allocates it, switches its
// output to UTF-8 with quick-edit on, and reopens the C streams on it (unbuffered). It is opened
// at most once a process, on the main thread before any worker starts: a second call is a
// programming error. False when the system gives no console.
[[nodiscard]] bool open_console();
// 120 columns by 40 rows, window and buffer alike; nothing when no console is open.
void size_console();

// Writes text (UTF-8, lines ending with "\n") where the person or script that started the program
// reads: its redirected standard output (a file, a pipe), else the console window it was started
// from. A GUI program is given neither by default, hence the attachment. False when there is
// neither, or the write failed.
[[nodiscard]] bool write_to_caller(const std::string& text);
