/*
 * Checks and updates the shared reference count: add_ref and release assert that the object is
 * still referenced, and the release that takes the count from 1 deletes the object.
 */
#include "log/ref_counted.h"

#include "log/fatal.h"

ref_counted::~ref_counted()
{
    VX_ASSERT(count_.load() == 0, "ref_counted destroyed while still referenced");
}

void ref_counted::add_ref()
{
    long before = count_.fetch_add(1);
    VX_ASSERT(before >= 1, "add_ref on an object with no reference");
}

bool ref_counted::release()
{
    long before = count_.fetch_sub(1);
    VX_ASSERT(before >= 1, "release on an object with no reference");
    if (before != 1)
        return false;
    delete this;
    return true;
}
