// The few C++ run-time entry points the setup program needs, in place of the library's own.
//
// The program is built without exceptions, but the library's versions of these functions are
// written for a program with them: each throws, and a throw links the whole exception machinery -
// the exception classes, the unwinder, the default terminate handler and with it the symbol
// demangler - more than the program's own code in size. Here each one does the job without an
// exception and ends the process through fatal_error() where the library would throw; none of
// those conditions can be handled by the program anyway.
//
// This file is linked into the executable directly, not through a library: a library member
// would only be taken if one of its symbols were still undefined when the linker reaches it, and
// the library's members would be taken instead whenever a reference came later.
#include <cstddef>
#include <cstdlib>
#include <new>

#include <bits/functexcept.h>  // declarations of std::__throw_*, which the library headers call
#include <cxxabi.h>            // declarations of the __cxa_* entry points the compiler calls

#include <windows.h>

#include "log/fatal.h"

// Allocation. The library's operator new throws std::bad_alloc; the program cannot go on
// without the memory it asked for.

void* operator new(std::size_t size)
{
    // malloc(0) may return null; operator new must return a distinct pointer.
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr)
        fatal_error("out of memory");
    return block;
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

// The nothrow forms report a failure with null, as their callers expect (the library's versions
// call the throwing form and catch its exception, which links the exception machinery).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size != 0 ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size != 0 ? size : 1);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

// What the library headers call instead of a throw expression when built without exceptions
// (a string longer than max_size(), at() out of range, ...). All of them, not only those the
// program calls today: the library keeps them in one object, and a single one missing here would
// link that object, whose other definitions would then clash with these.
namespace std {

void __throw_bad_exception()
{
    fatal_error("C++ library: bad exception");
}

void __throw_bad_alloc()
{
    fatal_error("C++ library: out of memory");
}

void __throw_bad_array_new_length()
{
    fatal_error("C++ library: bad array new length");
}

void __throw_bad_cast()
{
    fatal_error("C++ library: bad cast");
}

void __throw_bad_typeid()
{
    fatal_error("C++ library: bad typeid");
}

void __throw_logic_error(const char* what)
{
    fatal_error(what);
}

void __throw_domain_error(const char* what)
{
    fatal_error(what);
}

void __throw_invalid_argument(const char* what)
{
    fatal_error(what);
}

void __throw_length_error(const char* what)
{
    fatal_error(what);
}

void __throw_out_of_range(const char* what)
{
    fatal_error(what);
}

// The format names the failed check (e.g. "basic_string::at: __n (which is %zu) >= ..."); it is
// reported as it is, without the values.
void __throw_out_of_range_fmt(const char* format, ...)
{
    fatal_error(format);
}

void __throw_runtime_error(const char* what)
{
    fatal_error(what);
}

void __throw_range_error(const char* what)
{
    fatal_error(what);
}

void __throw_overflow_error(const char* what)
{
    fatal_error(what);
}

void __throw_underflow_error(const char* what)
{
    fatal_error(what);
}

}  // namespace std

// Initialisation of function-local statics. The library's guard reports a recursive
// initialisation by throwing and uses its own mutex layer; this one spins on the guard itself.
// Two threads that reach the same static at once must see it initialised exactly once, so the
// first byte of the guard (the one the compiler's inline check reads) is set only after the
// object is complete, and the second word holds the id of the thread that initialises it (0 when
// none does). Interlocked operations, SwitchToThread and Sleep exist on every Windows version
// the program runs on.
namespace {

volatile LONG* guard_owner(__cxxabiv1::__guard* guard)
{
    return reinterpret_cast<volatile LONG*>(reinterpret_cast<char*>(guard) + 4);
}

bool guard_done(__cxxabiv1::__guard* guard)
{
    return __atomic_load_n(reinterpret_cast<char*>(guard), __ATOMIC_ACQUIRE) != 0;
}

}  // namespace

namespace __cxxabiv1 {

static_assert(sizeof(__guard) >= 8, "the guard holds a flag byte and a 32-bit owner word");

extern "C" int __cxa_guard_acquire(__guard* guard) noexcept
{
    if (guard_done(guard))
        return 0;
    const LONG self = static_cast<LONG>(GetCurrentThreadId());
    for (unsigned attempt = 0;; ++attempt) {
        const LONG owner = InterlockedCompareExchange(guard_owner(guard), self, 0);
        if (owner == 0) {
            // This thread may initialise - unless another one completed it in the meantime.
            if (!guard_done(guard))
                return 1;
            InterlockedExchange(guard_owner(guard), 0);
            return 0;
        }
        if (owner == self)
            fatal_error("a function-local static is used by its own initialisation");
        // Another thread is initialising it: give it the processor, then check again.
        if (attempt < 64)
            SwitchToThread();
        else
            Sleep(1);
        if (guard_done(guard))
            return 0;
    }
}

extern "C" void __cxa_guard_release(__guard* guard) noexcept
{
    __atomic_store_n(reinterpret_cast<char*>(guard), 1, __ATOMIC_RELEASE);
    InterlockedExchange(guard_owner(guard), 0);
}

// Called when an initialisation ends by an exception, which this program never throws; the next
// thread to arrive initialises the object again.
extern "C" void __cxa_guard_abort(__guard* guard) noexcept
{
    InterlockedExchange(guard_owner(guard), 0);
}

// Entered through the virtual table of an abstract class under construction or destruction. The
// tables refer to it only weakly: with no definition here the entry would be null and such a call
// would jump to address 0, and the library's version calls std::terminate(), which links the
// verbose terminate handler. This one names the error.
extern "C" void __cxa_pure_virtual()
{
    fatal_error("pure virtual function called");
}

extern "C" void __cxa_deleted_virtual()
{
    fatal_error("deleted virtual function called");
}

}  // namespace __cxxabiv1

// Start-up of the image. MinGW's start-up code applies "pseudo-relocations" - fix-ups for data
// that code imported from a DLL as if it were its own - through a routine that brings the PE
// section walker along with it. The program imports no data that way, so its list is empty and the
// routine has nothing to do; should a change ever put an entry in the list, the program stops at
// once rather than run with unpatched references.
extern "C" char __RUNTIME_PSEUDO_RELOC_LIST__;
extern "C" char __RUNTIME_PSEUDO_RELOC_LIST_END__;

extern "C" void _pei386_runtime_relocator()
{
    if (&__RUNTIME_PSEUDO_RELOC_LIST__ != &__RUNTIME_PSEUDO_RELOC_LIST_END__)
        fatal_error("image built with pseudo-relocations");
}
