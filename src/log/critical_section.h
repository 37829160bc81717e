/*
 * Wraps a Windows critical section for mutual exclusion between threads of the process.
 * scoped_lock enters it on construction and leaves it on destruction, so every exit from a scope
 * releases it.
 */
#pragma once
#include <windows.h>

// A critical section and its scoped lock. Not copyable: the section's address is its identity.
class critical_section {
public:
    critical_section() { InitializeCriticalSection(&section_); }
    ~critical_section() { DeleteCriticalSection(&section_); }
    critical_section(const critical_section&) = delete;
    critical_section& operator=(const critical_section&) = delete;

    void enter() { EnterCriticalSection(&section_); }
    void leave() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

class scoped_lock {
public:
    explicit scoped_lock(critical_section& section) : section_(section) { section_.enter(); }
    ~scoped_lock() { section_.leave(); }
    scoped_lock(const scoped_lock&) = delete;
    scoped_lock& operator=(const scoped_lock&) = delete;

private:
    // A reference, so the section must outlive the lock.
    critical_section& section_;
};
