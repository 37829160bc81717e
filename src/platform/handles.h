/*
 * Owns Windows handles through unique_resource, which pairs a held value with a traits type giving
 * its empty value and its close call. Ownership moves and is never copied: a move takes the
 * other's value and leaves the other empty. Destruction, reset and put close the held value unless
 * it equals the empty value. The traits differ only in those two functions, and the aliases at the
 * end give one owner per handle kind.
 */
#pragma once
#include <windows.h>

#include <utility>

// One move-only owner per kind of system handle, each with its own empty value.
template <typename Traits>
class unique_resource {
public:
    using type = typename Traits::type;

    unique_resource() = default;
    explicit unique_resource(type value) : value_(value) {}
    unique_resource(const unique_resource&) = delete;
    unique_resource& operator=(const unique_resource&) = delete;
    unique_resource(unique_resource&& other) noexcept : value_(other.release()) {}
    unique_resource& operator=(unique_resource&& other) noexcept
    {
        // Self-move is skipped, so the held handle stays as it is.
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ~unique_resource() { reset(); }

    type get() const { return value_; }
    bool valid() const { return value_ != Traits::empty(); }
    explicit operator bool() const { return valid(); }
    type release() { return std::exchange(value_, Traits::empty()); }
    void reset(type value = Traits::empty())
    {
        // The new value is stored before the old one is closed, so the owner never holds a handle
        // while that handle is being closed.
        type old = std::exchange(value_, value);
        if (old != Traits::empty())
            Traits::close(old);
    }
    // For out-parameters of system calls: closes what is held, then hands out the slot.
    type* put()
    {
        // A failing call that never writes the slot leaves it empty, not holding the old handle.
        reset();
        return &value_;
    }

private:
    type value_ = Traits::empty();
};

struct handle_traits {
    using type = HANDLE;
    static type empty() { return nullptr; }
    static void close(type h) { CloseHandle(h); }
};
// CreateFile and FindFirstFile answer INVALID_HANDLE_VALUE, not NULL, on failure.
struct file_handle_traits {
    using type = HANDLE;
    static type empty() { return INVALID_HANDLE_VALUE; }
    static void close(type h) { CloseHandle(h); }
};
struct find_handle_traits {
    using type = HANDLE;
    static type empty() { return INVALID_HANDLE_VALUE; }
    static void close(type h) { FindClose(h); }
};
struct hkey_traits {
    using type = HKEY;
    static type empty() { return nullptr; }
    static void close(type h) { RegCloseKey(h); }
};
struct sc_handle_traits {
    using type = SC_HANDLE;
    static type empty() { return nullptr; }
    static void close(type h) { CloseServiceHandle(h); }
};
struct local_memory_traits {
    using type = HLOCAL;
    static type empty() { return nullptr; }
    static void close(type h) { LocalFree(h); }
};

using unique_handle = unique_resource<handle_traits>;
using unique_hfile = unique_resource<file_handle_traits>;
using unique_hfind = unique_resource<find_handle_traits>;
using unique_hkey = unique_resource<hkey_traits>;
using unique_sc_handle = unique_resource<sc_handle_traits>;
using unique_local = unique_resource<local_memory_traits>;
