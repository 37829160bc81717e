#pragma once
// The install engine's tests stand in for the two calls through which the program reads and
// writes a folder's rights (src/platform/folder_security.cpp): Wine 8 keeps no rights of files (it
// answers every read with a list made from the Unix mode bits), so what the program wrote could
// not be read back. The stand-in makes the real call, then keeps what was written for the path,
// as a file system that keeps rights does, and answers reads of that path from it; every write is
// recorded in order.
#include <string>
#include <vector>

struct folder_security_write {
    std::wstring path;  // as the program passed it (the "\\?\" form)
    unsigned long what = 0;
    bool listed = true;  // false: no list at all (the system's NULL list, which lets everyone in)
    std::wstring sddl;   // owner and list written, in the system's text form
};

std::vector<folder_security_write>& folder_security_writes();
// Forgets the rights kept and the writes recorded.
void forget_folder_security();
// A descriptor in the system's text form (owner and list); "<none>" when it cannot be converted.
std::wstring sddl_of(const void* descriptor);
