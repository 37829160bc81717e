#pragma once
// Read before anything else in every C++ file of the Windows build (a forced include, see
// cmake/project.cmake): it settles two choices of the C++ library headers that decide how much of
// the library ends up in the setup program.
//
// The library's configuration header sets both macros below unconditionally, so a definition on
// the command line would be overwritten; including it first and then redefining works because
// the header is guarded and is not read again.
#include <bits/c++config.h>

// std::string and std::wstring: the headers declare the explicit instantiations in the library
// binary as extern, so every use links the library's whole instantiation object (all members,
// with their unwind tables, which the link keeps, and through them the exception classes).
// -1 is the library's own switch for "no extern templates for basic_string only": the members
// the program uses are instantiated in the program and the rest never exist.
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE -1

// printf family: the C++ library turns on MinGW's own formatter (C99 conversions, its own
// floating-point code, ~40 KB). The program only needs what the system's msvcrt.dll formats, which
// the compiler's format checks then hold the format strings to (no %zu, %lld or %hh; 64-bit values
// through <cinttypes>, which gives %I64u).
#undef __USE_MINGW_ANSI_STDIO
#define __USE_MINGW_ANSI_STDIO 0
