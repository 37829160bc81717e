#pragma once
#include <windows.h>

#include <string>

#include "platform/handles.h"

// The machine field of a PE file's header as this thread sees the file (through the WOW64
// file-system redirection when it is on): 0x14C for x86, 0x8664 for x64; 0 when unreadable.
inline WORD sys_pe_machine(const std::wstring& path)
{
    unique_hfile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return 0;
    BYTE header[1024] = {};
    DWORD read = 0;
    if (!ReadFile(file.get(), header, sizeof(header), &read, nullptr) || read < 0x40)
        return 0;
    const DWORD pe = *reinterpret_cast<const DWORD*>(header + 0x3C);
    if (pe + 6 > read)
        return 0;
    return *reinterpret_cast<const WORD*>(header + pe + 4);
}
