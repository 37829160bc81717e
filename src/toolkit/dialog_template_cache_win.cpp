#include "toolkit/dialog_template.h"

#include <cstring>
#include <list>
#include <vector>

namespace {

struct cache_entry {
    std::wstring face;
    int points = 0;
    std::vector<uint8_t> buffer;
    const DLGTEMPLATE* original = nullptr;
    const DLGTEMPLATE* patched = nullptr;  // null when patching failed
};

// The validation window loads its template on its own thread while the main thread loads others.
// Initialised before main, while only one thread runs. Neither the lock nor the list is ever torn
// down: a thread still running while the process exits may hold a dialog made from an entry.
struct template_cache {
    CRITICAL_SECTION lock;
    std::list<cache_entry>* entries = new std::list<cache_entry>();
    template_cache() { InitializeCriticalSection(&lock); }
};

template_cache& cache()
{
    static template_cache* instance = new template_cache();
    return *instance;
}

// Forces the lock into being at start-up instead of at the first (possibly concurrent) lookup.
const bool cache_ready = (cache(), true);

const DLGTEMPLATE* find_entry(const DLGTEMPLATE* tpl, const std::wstring& face, int points)
{
    for (const cache_entry& entry : *cache().entries) {
        if (entry.original == tpl && entry.points == points && entry.face == face)
            return entry.patched != nullptr ? entry.patched : tpl;
    }
    return nullptr;
}

const DLGTEMPLATE* add_entry(const DLGTEMPLATE* tpl, size_t size, const std::wstring& face, int points)
{
    cache().entries->emplace_back();
    cache_entry& entry = cache().entries->back();
    entry.face = face;
    entry.points = points;
    entry.original = tpl;
    entry.buffer.resize(size + 1024);
    uint8_t* start = entry.buffer.data();
    size_t skip = (4 - reinterpret_cast<uintptr_t>(start) % 4) % 4;
    uint8_t* copy = start + skip;
    std::memcpy(copy, tpl, size);
    if (patch_template_font(copy, size, entry.buffer.size() - skip, face, points))
        entry.patched = reinterpret_cast<const DLGTEMPLATE*>(copy);
    return entry.patched != nullptr ? entry.patched : tpl;
}

}  // namespace

const DLGTEMPLATE* cached_template(const DLGTEMPLATE* tpl, size_t size, const std::wstring& face, int points)
{
    (void)cache_ready;
    EnterCriticalSection(&cache().lock);
    const DLGTEMPLATE* result = find_entry(tpl, face, points);
    if (result == nullptr) result = add_entry(tpl, size, face, points);
    LeaveCriticalSection(&cache().lock);
    return result;
}
