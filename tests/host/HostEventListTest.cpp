/*
 * Checks that a HostEventList made with room for 2 events accepts 5 added ones and returns each by
 * index in order. It must also refuse indexes outside them and, after clear, keep the room it grew
 * to.
 */
#include <gtest/gtest.h>

#include "host/HostEventList.h"

// A call with more events than the list's room keeps every one of them, in order.
TEST (HostEventList, KeepsEveryEventPastItsRoom)
{
    HostEventList list (2);

    for (int i = 0; i < 5; ++i)
    {
        Steinberg::Vst::Event e {};
        e.sampleOffset = i;
        EXPECT_EQ (list.addEvent (e), Steinberg::kResultTrue);
    }

    ASSERT_EQ (list.getEventCount(), 5);
    for (int i = 0; i < 5; ++i)
    {
        Steinberg::Vst::Event e {};
        ASSERT_EQ (list.getEvent (i, e), Steinberg::kResultTrue);
        EXPECT_EQ (e.sampleOffset, i);
    }

    Steinberg::Vst::Event e {};
    EXPECT_EQ (list.getEvent (5, e), Steinberg::kResultFalse) << "an index past the end";
    EXPECT_EQ (list.getEvent (-1, e), Steinberg::kResultFalse) << "a negative index";

    list.clear();
    EXPECT_EQ (list.getEventCount(), 0);
    EXPECT_GE (list.room(), 5u) << "the room it grew to stays for the next call";
}
