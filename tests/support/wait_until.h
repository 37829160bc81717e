#pragma once
// Waiting for what a test needs - a window shown, a process ended, a file written, a key present -
// never for a fixed time. The cap is generous: on a busy machine each thing takes longer, but it
// comes; the cap only keeps a broken run from hanging the test.
#include <windows.h>

// Two minutes: Wine starts a process in well under a second on an idle machine, and in a few
// seconds when every core is busy with other work.
constexpr DWORD generous_cap_ms = 120000;

// Asks `done` again and again (every 50 ms) until it answers true or the cap has passed; answers
// what `done` answered last.
template <typename Condition>
bool wait_until(Condition done, DWORD cap_ms = generous_cap_ms)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (done())
            return true;
        if (GetTickCount() - start >= cap_ms)  // unsigned: right across the wrap too
            return done();
        Sleep(50);
    }
}
