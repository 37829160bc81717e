// The counted reference owner: every way a ref_ptr is made, copied, moved and replaced leaves the
// count right, and the object goes with its last reference, once (the sanitizer tree also sees a
// leak or a second delete).
#include <gtest/gtest.h>

#include <utility>

#include "log/ref_counted.h"

namespace {

class counted final : public ref_counted {
public:
    explicit counted(int& destroyed) : destroyed_(destroyed) {}
    ~counted() override { ++destroyed_; }
    long count() const { return count_.load(); }

private:
    int& destroyed_;
};

using pointer = ref_ptr<counted>;

TEST(ref_ptr, each_operation_keeps_the_count)
{
    // Each case starts with first = adopt(a) and an empty second, and b owned by nobody but the
    // case; it then checks a's count (0 when a is gone) and whether b is gone.
    const struct {
        const char* name;
        void (*apply)(pointer& first, pointer& second, counted* b);
        long a_count;
        bool b_destroyed;
    } cases[] = {
        {"adopt takes the creator's reference", [](pointer&, pointer&, counted* b) { pointer::adopt(b); }, 1, true},
        {"share takes a new one", [](pointer& first, pointer& second, counted*) { second = pointer::share(first.get()); }, 2, false},
        {"copy takes a new one", [](pointer& first, pointer& second, counted*) { second = first; }, 2, false},
        {"move hands it over",
         [](pointer& first, pointer& second, counted*) {
             pointer moved(std::move(first));
             second = std::move(moved);
         },
         1, false},
        {"self-assignment keeps it",
         [](pointer& first, pointer&, counted*) {
             pointer& same = first;
             first = same;
         },
         1, false},
        {"assignment gives the old object back",
         [](pointer& first, pointer& second, counted* b) {
             second = pointer::adopt(b);
             second = first;
         },
         2, true},
        {"reset gives it back", [](pointer& first, pointer&, counted*) { first.reset(); }, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int destroyed_a = 0, destroyed_b = 0;
        auto* a = new counted(destroyed_a);
        auto* b = new counted(destroyed_b);
        {
            pointer first = pointer::adopt(a);
            pointer second;
            c.apply(first, second, b);
            if (c.a_count == 0) {
                EXPECT_EQ(destroyed_a, 1);
                EXPECT_FALSE(first);
            } else {
                EXPECT_EQ(destroyed_a, 0);
                EXPECT_EQ(a->count(), c.a_count);
                EXPECT_EQ((first ? first : second).get(), a);
            }
            EXPECT_EQ(destroyed_b, c.b_destroyed ? 1 : 0);
        }
        EXPECT_EQ(destroyed_a, 1);
        if (!c.b_destroyed) {
            EXPECT_TRUE(b->release());  // nobody else held it
        }
        EXPECT_EQ(destroyed_b, 1);
    }
}

}  // namespace
