#pragma once
// What an installation or update has created, in creation order, for rollback and for the undo
// record: directories (d), files (f), registry keys under HKEY_CURRENT_USER (k) and under
// HKEY_LOCAL_MACHINE (K), keys as subkey paths without the root. No Windows header: the record's
// text form is built and parsed natively too.
#include <string>
#include <vector>

struct undo_lists {
    std::vector<std::wstring> d;
    std::vector<std::wstring> f;
    std::vector<std::wstring> k;
    std::vector<std::wstring> K;
};
