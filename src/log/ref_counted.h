#pragma once
#include <atomic>
#include <utility>

// Intrusive reference count shared across threads: a new object starts with 1, held by its
// creator; the last release destroys it.
class ref_counted {
public:
    ref_counted() = default;
    ref_counted(const ref_counted&) = delete;
    ref_counted& operator=(const ref_counted&) = delete;
    virtual ~ref_counted();

    virtual void add_ref();
    // True when this call destroyed the object.
    virtual bool release();

protected:
    std::atomic<long> count_{1};
};

// Owns one counted reference. adopt() takes over a reference the caller already holds
// (a new object's first one); share() takes a new one.
template <typename T>
class ref_ptr {
public:
    ref_ptr() = default;
    static ref_ptr adopt(T* object) { ref_ptr p; p.ptr_ = object; return p; }
    static ref_ptr share(T* object) { if (object) object->add_ref(); return adopt(object); }
    ref_ptr(const ref_ptr& other) : ptr_(other.ptr_) { if (ptr_) ptr_->add_ref(); }
    ref_ptr(ref_ptr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    ref_ptr& operator=(ref_ptr other) noexcept { std::swap(ptr_, other.ptr_); return *this; }
    ~ref_ptr() { reset(); }

    void reset() { if (T* p = std::exchange(ptr_, nullptr)) p->release(); }
    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

private:
    T* ptr_ = nullptr;
};
