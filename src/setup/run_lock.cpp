#include "setup/run_lock.h"

#include <windows.h>

#include <cstddef>
#include <utility>

namespace {

constexpr DWORD lock_access = SYNCHRONIZE | MUTEX_MODIFY_STATE;

// The lock's rights: one entry that lets everyone (S-1-1-0) wait on it and let go of it. An
// installation for one user by a standard user and one for everyone by an administrator must hold
// each other off, so the lock must open for whoever made it first. Nothing in it depends on the
// machine: fixed bytes, laid out as the system lays out a self-relative descriptor.
struct lock_descriptor {
    SECURITY_DESCRIPTOR_RELATIVE head;
    ACL list;
    ACE_HEADER entry;
    ACCESS_MASK access;
    SID everyone;  // one sub-authority, as SID declares
};
const lock_descriptor lock_rights = {
    {SECURITY_DESCRIPTOR_REVISION, 0, SE_SELF_RELATIVE | SE_DACL_PRESENT, 0, 0, 0, offsetof(lock_descriptor, list)},
    {ACL_REVISION, 0, sizeof(lock_descriptor) - offsetof(lock_descriptor, list), 1, 0},
    {ACCESS_ALLOWED_ACE_TYPE, 0, sizeof(lock_descriptor) - offsetof(lock_descriptor, entry)},
    lock_access,
    {SID_REVISION, 1, SECURITY_WORLD_SID_AUTHORITY, {SECURITY_WORLD_RID}},
};
static_assert(sizeof(lock_descriptor) == 20 + 8 + 4 + 4 + 12, "no padding between the parts");

// Made by the first run, opened by the later ones. CreateMutex asks for every right, which the
// descriptor grants only to the maker (Windows gives a new object's maker what it asks for): a run
// of another user opens it with the rights the descriptor gives everyone.
HANDLE open_lock(api_error_cb* cb)
{
    SECURITY_ATTRIBUTES attributes{sizeof attributes, const_cast<lock_descriptor*>(&lock_rights), FALSE};
    HANDLE mutex = CreateMutexW(&attributes, FALSE, run_lock_name);
    if (!mutex && GetLastError() == ERROR_ACCESS_DENIED)
        mutex = OpenMutexW(lock_access, FALSE, run_lock_name);
    if (!mutex)
        VX_REPORT(cb, "CreateMutex", GetLastError(), run_lock_name);
    return mutex;
}

run_lock the_setup_lock;

}  // namespace

bool run_lock::take(logger& log, api_error_cb* cb)
{
    unique_handle mutex(open_lock(cb));
    if (!mutex)
        return true;
    DWORD waited = WaitForSingleObject(mutex.get(), 0);
    if (waited == WAIT_TIMEOUT) {
        log.write(2, "Another setup or removal of Valmox 2 is running; waiting...\n");
        waited = WaitForSingleObject(mutex.get(), run_lock_wait_ms);
        if (waited == WAIT_TIMEOUT) {
            log.write(0, "It is still running: nothing was changed\n");
            return false;
        }
    }
    // A holder that was ended by force leaves the lock abandoned; its job stopped where it was.
    if (waited == WAIT_ABANDONED)
        log.write(2, "The lock was left by a run that ended without letting go\n");
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED)
        mutex_ = std::move(mutex);
    return true;
}

void run_lock::release()
{
    if (mutex_)
        (void)ReleaseMutex(mutex_.get());
    mutex_.reset();
}

run_lock& setup_run_lock()
{
    return the_setup_lock;
}
