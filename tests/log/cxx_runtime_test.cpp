// The C++ run-time replacements of the setup program (src/log/cxx_runtime.cpp), compiled into this
// test program as into the setup itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cxxabi.h>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(cxx_runtime_guard, first_caller_initialises_and_later_callers_find_it_done)
{
    __cxxabiv1::__guard guard = 0;
    EXPECT_EQ(__cxxabiv1::__cxa_guard_acquire(&guard), 1);
    // An abandoned initialisation is done again by the next caller.
    __cxxabiv1::__cxa_guard_abort(&guard);
    EXPECT_EQ(*reinterpret_cast<const char*>(&guard), 0);
    EXPECT_EQ(__cxxabiv1::__cxa_guard_acquire(&guard), 1);
    __cxxabiv1::__cxa_guard_release(&guard);
    // The compiler's inline check reads the first byte only.
    EXPECT_NE(*reinterpret_cast<const char*>(&guard), 0);
    EXPECT_EQ(__cxxabiv1::__cxa_guard_acquire(&guard), 0);
}

// Many threads reach many function-local statics at the same moment; each constructor gives the
// processor away half-way, so that other threads arrive while it runs. Every object must be
// constructed once, and no thread may see one before its constructor has finished.
constexpr int object_count = 64;
constexpr int thread_count = 8;
std::array<std::atomic<int>, object_count> constructions{};

struct slow_object {
    explicit slow_object(int index)
    {
        constructions[static_cast<size_t>(index)].fetch_add(1);
        for (int i = 0; i < 20; ++i)
            SwitchToThread();
        value = index + 1000;
    }
    int value = 0;
};

template <int index>
const slow_object& shared_object()
{
    static const slow_object object(index);
    return object;
}

using object_getter = const slow_object& (*)();

template <int... index>
constexpr std::array<object_getter, sizeof...(index)> make_getters(std::integer_sequence<int, index...>)
{
    return {&shared_object<index>...};
}

constexpr std::array<object_getter, object_count> getters = make_getters(std::make_integer_sequence<int, object_count>());

struct race {
    HANDLE start = nullptr;
    std::atomic<int> unfinished_seen{0};
};

DWORD WINAPI race_thread(void* context)
{
    race& r = *static_cast<race*>(context);
    WaitForSingleObject(r.start, INFINITE);
    for (int i = 0; i < object_count; ++i) {
        if (getters[static_cast<size_t>(i)]().value != i + 1000)
            r.unfinished_seen.fetch_add(1);
    }
    return 0;
}

TEST(cxx_runtime_guard, threads_arriving_together_see_one_complete_initialisation)
{
    race r;
    r.start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(r.start, nullptr);
    std::vector<HANDLE> threads;
    for (int i = 0; i < thread_count; ++i) {
        HANDLE thread = CreateThread(nullptr, 0, race_thread, &r, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        threads.push_back(thread);
    }
    SetEvent(r.start);
    for (HANDLE thread : threads) {
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    CloseHandle(r.start);
    EXPECT_EQ(r.unfinished_seen.load(), 0);
    for (int i = 0; i < object_count; ++i)
        EXPECT_EQ(constructions[static_cast<size_t>(i)].load(), 1) << "object " << i;
}

// A thread waiting for another thread's initialisation must not start one of its own.
struct waiter {
    __cxxabiv1::__guard* guard = nullptr;
    HANDLE entering = nullptr;
    int result = -1;
};

DWORD WINAPI waiter_thread(void* context)
{
    waiter& w = *static_cast<waiter*>(context);
    SetEvent(w.entering);
    w.result = __cxxabiv1::__cxa_guard_acquire(w.guard);
    return 0;
}

TEST(cxx_runtime_guard, a_second_thread_waits_for_the_first_to_finish)
{
    __cxxabiv1::__guard guard = 0;
    ASSERT_EQ(__cxxabiv1::__cxa_guard_acquire(&guard), 1);
    waiter w;
    w.guard = &guard;
    w.entering = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, waiter_thread, &w, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(w.entering, INFINITE);
    // Still initialising here: whenever the other thread gets to the guard, it must end up
    // finding the object done, never being told to initialise it again.
    for (int i = 0; i < 50; ++i)
        SwitchToThread();
    __cxxabiv1::__cxa_guard_release(&guard);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(w.result, 0);
    CloseHandle(thread);
    CloseHandle(w.entering);
}

int recursive_value();

struct recursive_object {
    recursive_object() : value(recursive_value() + 1) {}
    int value;
};

int recursive_value()
{
    static recursive_object object;
    return object.value;
}

// Failures that the C++ library reports by throwing end the process through fatal_error().
TEST(cxx_runtime_death, library_failures_end_the_process_with_their_message)
{
    EXPECT_DEATH(
        {
            std::string text;
            text.reserve(text.max_size() + 1);
        },
        "fatal: basic_string::_M_create");
    EXPECT_DEATH(
        {
            std::vector<int> numbers(2);
            volatile size_t at = 5;
            (void)numbers.at(at);
        },
        "fatal: vector::_M_range_check");
    EXPECT_DEATH(
        {
            volatile size_t huge = SIZE_MAX - 64;
            void* block = ::operator new(huge);
            ::operator delete(block);
        },
        "fatal: out of memory");
    EXPECT_DEATH((void)recursive_value(), "fatal: a function-local static is used by its own initialisation");
}

}  // namespace

// Outside the anonymous namespace: for a hierarchy only this file can see, the compiler knows the
// one overrider of run() and calls it directly, even through a pointer to the base.
struct runtime_test_abstract_base;

// Out of the optimiser's sight, so that the call goes through the virtual table as it is during
// the base's construction.
__attribute__((noipa)) void run_through_table(runtime_test_abstract_base* object);

struct runtime_test_abstract_base {
    runtime_test_abstract_base() { run_through_table(this); }
    virtual ~runtime_test_abstract_base() = default;
    virtual void run() = 0;
};

struct runtime_test_concrete : runtime_test_abstract_base {
    void run() override {}
};

void run_through_table(runtime_test_abstract_base* object)
{
    runtime_test_abstract_base* volatile seen = object;
    seen->run();
}

namespace {

TEST(cxx_runtime_death, a_pure_virtual_call_ends_the_process)
{
    EXPECT_DEATH(runtime_test_concrete(), "fatal: pure virtual function called");
}

TEST(cxx_runtime, allocations_of_nothing_are_distinct)
{
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(a, b);
    ::operator delete(a);
    ::operator delete(b);
    void* c = ::operator new[](0, std::nothrow);
    EXPECT_NE(c, nullptr);
    ::operator delete[](c);
}

}  // namespace
