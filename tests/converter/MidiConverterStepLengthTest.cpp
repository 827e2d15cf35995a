#include <gtest/gtest.h>

#include "converter/MidiConverterModel.h"
#include "support/MessageRecorder.h"

namespace
{
struct StepLengthCase
{
    int length, start, end, from, to;
    int newStart, newEnd;
    const char* messages;
};

// A new step length moves start and end to their nearest step boundaries (halves down),
// within the window's limits; worked out by hand.
const StepLengthCase stepLengthCases[] = {
    { 768, 24, 384, 24, 48, 0, 384, "mcmSetStartPositionInTicks mcgmSetTicksPerStep" },
    { 768, 72, 360, 24, 48, 48, 336, "mcmSetStartPositionInTicks mcmSetEndPositionInTicks mcgmSetTicksPerStep" },
    { 768, 0, 408, 24, 48, 0, 384, "mcmSetEndPositionInTicks mcgmSetTicksPerStep" },           // 408 + 23 = 431
    { 768, 0, 432, 24, 48, 0, 432, "mcgmSetTicksPerStep" },                                     // 432 + 23 = 455
    { 384, 0, 384, 24, 36, 0, 384, "mcgmSetTicksPerStep" },                                     // 396 is past the material
    { 384, 24, 120, 24, 192, 0, 768, "mcmSetStartPositionInTicks mcmSetEndPositionInTicks mcgmSetTicksPerStep" },
    { 100000, 0, 19200, 48, 24, 0, 12288, "mcmSetEndPositionInTicks mcgmSetTicksPerStep" },    // 512 steps at most
    { 768, 96, 384, 24, 24, 96, 384, "" },
    // A short window: the start stays on the new grid (216 - 4 x 48 = 24 is off it); 216 + 23 rounds to 192.
    { 768, 72, 216, 24, 48, 0, 192, "mcmSetStartPositionInTicks mcmSetEndPositionInTicks mcgmSetTicksPerStep" },
};
}

TEST (MidiConverterStepLength, ANewStepLengthSnapsTheWindowToTheNearestSteps)
{
    for (const auto& c : stepLengthCases)
    {
        MidiConverterModel model (nullptr);
        model.lengthInTicks = c.length;
        model.startPositionInTicks = c.start;
        model.endPositionInTicks = c.end;
        model.ticksPerStep = c.from;
        testenv::MessageRecorder messages (model);

        model.setTicksPerStep (c.to);
        EXPECT_TRUE (testenv::deliverPostedMessages());

        const auto where = juce::String (c.start) + ".." + juce::String (c.end) + " " + juce::String (c.from) + "->" + juce::String (c.to);
        EXPECT_EQ (model.ticksPerStep, c.to) << where;
        EXPECT_EQ (model.startPositionInTicks, c.newStart) << where;
        EXPECT_EQ (model.endPositionInTicks, c.newEnd) << where;
        EXPECT_EQ (messages.messages.joinIntoString (" "), juce::String (c.messages)) << where;
    }
}

TEST (MidiConverterStepLength, SwitchingStepLengthsBackAndForthKeepsTheWindow)
{
    MidiConverterModel model (nullptr);
    model.lengthInTicks = 1536;
    model.startPositionInTicks = 384;
    model.endPositionInTicks = 768;

    for (int i = 0; i < 4; ++i)
    {
        model.setTicksPerStep (48);
        model.setTicksPerStep (24);
    }

    EXPECT_EQ (model.startPositionInTicks, 384);
    EXPECT_EQ (model.endPositionInTicks, 768);

    // The end-marker drag still lands two steps past the nearest boundary.
    model.setEndPositionInTicks (500);
    EXPECT_EQ (model.endPositionInTicks, 552);   // (500 + 11) / 24 = 21, plus 2 steps
}
