#include <gtest/gtest.h>

#include "tools/LockFreeHandover.h"

namespace
{
// Counts the objects alive; a deleted object's value is overwritten.
struct Tracked
{
    explicit Tracked (int v) : value (v) { ++alive; }
    ~Tracked() { --alive; value = -1; }
    int value;
    static inline int alive = 0;
};
}

TEST (LockFreeHandover, ReaderKeepsItsObjectUntilItTakesTheNextAndNothingLeaks)
{
    {
        LockFreeHandover<Tracked> handover;
        EXPECT_EQ (handover.get(), nullptr);
        EXPECT_FALSE (handover.update());

        handover.publish (std::make_unique<Tracked> (1));
        EXPECT_EQ (handover.get(), nullptr);             // not before the reader takes it
        ASSERT_TRUE (handover.update());
        const auto* held = handover.get();
        EXPECT_EQ (held->value, 1);
        EXPECT_FALSE (handover.update());

        // Publishes the reader never took are replaced; the one it reads stays alive.
        for (int i = 2; i <= 10; ++i)
            handover.publish (std::make_unique<Tracked> (i));
        EXPECT_EQ (held->value, 1);
        EXPECT_EQ (Tracked::alive, 2);

        ASSERT_TRUE (handover.update());
        EXPECT_EQ (handover.get()->value, 10);

        // Parked objects go at the writer's next publish.
        EXPECT_EQ (Tracked::alive, 2);
        handover.publish (std::make_unique<Tracked> (11));
        EXPECT_EQ (Tracked::alive, 2);

        // Many rounds never fill the retire slots: every publish is taken.
        for (int i = 12; i < 100; ++i)
        {
            handover.publish (std::make_unique<Tracked> (i));
            ASSERT_TRUE (handover.update()) << i;
            EXPECT_EQ (handover.get()->value, i);
        }
    }

    EXPECT_EQ (Tracked::alive, 0);
}
