/*
 * Tests the pitch-bend job manager: each job from addJob is advanced by processTick, and queued
 * jobs send one bend per tick until their progress reaches 1, ending with the centre value 8192.
 * The value comes from computeValue, shaped by direction, curve and amount and kept within
 * 0..16383. reset drops all jobs and lists each queued job's channel once, and the next tick
 * re-centres those channels. A recorder or collector passed to processTick receives the same
 * bends.
 */
#include <gtest/gtest.h>

#include <juce_audio_devices/juce_audio_devices.h>

#include "core/CcTickManager.h"
#include "core/MidiFileRecorder.h"

namespace
{
// state -1 marks the job as queued. The test at 171 shows that a job with state 0 is neither found
// nor sent.
PitchBendJob* addJob (CcTickManager& m, int channel, double amount, double increment, int curve, int direction)
{
    auto* job = m.addJob();
    EXPECT_NE (job, nullptr);
    job->channel = channel;
    job->state = -1;
    job->amount = amount;
    job->increment = increment;
    job->curve = curve;
    job->direction = direction;
    return job;
}

// Runs the manager until its jobs are over (at most maxTicks) and returns the bend values.
std::vector<int> runAll (CcTickManager& m, int maxTicks = 1000)
{
    std::vector<int> values;
    // The loop ends once the job list is empty, so the count of values is the number of ticks the
    // job lasted. maxTicks stops a job that never ends.
    for (int t = 0; t < maxTicks && ! m.jobs.isEmpty(); ++t)
    {
        juce::MidiBuffer out;
        m.processTick (out, 0, nullptr, nullptr, 44100.0);
        for (const auto e : out)
            values.push_back (e.getMessage().getPitchWheelValue());
    }
    return values;
}
}

TEST (CcTickManager, LinearBendUpFromTheCentre)
{
    CcTickManager m;
    addJob (m, 1, 1.0, 1.0 / 24.0, 0, 6);
    const auto values = runAll (m);

    // With increment 1/24, progress runs 0 to 23/24 and then one more tick sends the centre,
    // giving 25 values. Each step adds about 8191/24 = 341.3 above 8192, so tick 1 gives 8533 and
    // tick 23 gives 16041.
    ASSERT_EQ (values.size(), 25u);
    const std::pair<int, int> expected[] = { { 0, 8192 }, { 1, 8533 }, { 2, 8874 }, { 22, 15700 }, { 23, 16041 }, { 24, 8192 } };
    for (auto [k, v] : expected)
        EXPECT_EQ (values[(size_t) k], v) << k;
    EXPECT_TRUE (m.jobs.isEmpty());
}

TEST (CcTickManager, DirectionsAndCurvesAtTheirKeyPoints)
{
    // increment 1/8: progress 0, 1/8 .. 7/8, then 1.0 with the centre.
    struct Case { int direction; int curve; double amount; std::vector<int> values; };
    const Case cases[] = {
        // down and back: -4p x 0.5 on the way down, up again in the second half
        { 4, 0, 0.5, { 8192, 7168, 6144, 5120, 4096, 5120, 6144, 7168, 8192 } },
        // up and back, full amount: 8191 x (4 x 2p) / 4 above the centre
        { 3, 0, 1.0, { 8192, 10239, 12287, 14335, 16383, 14335, 12287, 10239, 8192 } },
        // down to the note from the top: (4 - 4p) / 4 of the upper half
        { 1, 0, 1.0, { 16383, 15359, 14335, 13311, 12287, 11263, 10239, 9215, 8192 } },
        // up to the note from the bottom
        { 2, 0, 1.0, { 0, 1024, 2048, 3072, 4096, 5120, 6144, 7168, 8192 } },
        // down from the centre
        { 5, 0, 1.0, { 8192, 7168, 6144, 5120, 4096, 3072, 2048, 1024, 8192 } },
        // no direction: the centre throughout
        { 0, 0, 1.0, std::vector<int> (9, 8192) },
        { 7, 2, 1.0, std::vector<int> (9, 8192) },
    };

    for (auto& c : cases)
    {
        // Each case gets a fresh manager so that no job from a previous case ticks along.
        CcTickManager m;
        addJob (m, 2, c.amount, 0.125, c.curve, c.direction);
        EXPECT_EQ (runAll (m), c.values) << c.direction << "/" << c.curve;
    }
}

TEST (CcTickManager, CurvesShapeTheBend)
{
    // Up from the centre at half progress: linear 0.5, logistic 0.5, x^2.4 = 0.1895,
    // 1 - (1 - x)^2.4 = 0.8105 of the upper half (8191 / 4 x 4y).
    struct Case { int curve; int value; };
    for (auto c : { Case { 0, 12287 }, Case { 2, 12287 }, Case { 3, 9743 }, Case { 4, 14831 } })
    {
        CcTickManager m;
        auto* job = addJob (m, 1, 1.0, 0.125, c.curve, 6);
        job->progress = 0.5;
        // computeValue is static and reads only the job, so setting progress directly tests one
        // point without running ticks.
        EXPECT_EQ (CcTickManager::computeValue (*job), c.value) << c.curve;
    }
}

TEST (CcTickManager, AmountsAboveOneHundredStayInRange)
{
    CcTickManager m;
    // An amount of 3 would overshoot the bend range, so the values must be clamped. At progress
    // 0.5 (tick 4) the bend is pinned at 16383.
    addJob (m, 1, 3.0, 0.125, 0, 6);
    const auto up = runAll (m);
    ASSERT_EQ (up.size(), 9u);
    for (size_t k = 0; k < up.size(); ++k)
    {
        EXPECT_GE (up[k], 0);
        EXPECT_LE (up[k], 16383);
        // The index stops before 8 because the last value is the return to the centre, which is
        // lower.
        if (k > 0 && k < 8)
            EXPECT_GE (up[k], up[k - 1]);
    }
    EXPECT_EQ (up[4], 16383);

    // The first job has ended, so the same manager is reused for the bend down.
    addJob (m, 1, 3.0, 0.125, 0, 5);
    for (int v : runAll (m))
    {
        EXPECT_GE (v, 0);
        EXPECT_LE (v, 16383);
    }
}

TEST (CcTickManager, ZeroOrNegativeIncrementSendsTheCentreOnce)
{
    for (double increment : { std::numeric_limits<double>::infinity(), 0.0, -0.5 })
    {
        CcTickManager m;
        addJob (m, 4, 1.0, increment, 0, 6);
        // The first increment is infinite, the others are zero or negative. Each one ends the job
        // after a single tick that sends only the centre.
        EXPECT_EQ (runAll (m), std::vector<int> { 8192 }) << increment;
    }
}

TEST (CcTickManager, ResetRecentresEachChannelOnceAtTheNextTick)
{
    CcTickManager m;
    addJob (m, 2, 1.0, 0.1, 0, 6);
    addJob (m, 2, 1.0, 0.1, 0, 6);
    addJob (m, 5, 1.0, 0.1, 0, 6);
    m.reset();

    EXPECT_TRUE (m.jobs.isEmpty());
    // Channel 2 had two jobs but is listed once.
    EXPECT_EQ (m.channelsToRecentre, (juce::Array<int> { 2, 5 }));

    juce::MidiBuffer out;
    m.processTick (out, 17, nullptr, nullptr, 44100.0);

    std::vector<std::vector<juce::uint8>> bytes;
    for (const auto e : out)
    {
        EXPECT_EQ (e.samplePosition, 17);
        bytes.push_back ({ e.data, e.data + e.numBytes });
    }
    // 0xE1 and 0xE4 are pitch bend on channels 2 and 5. The data bytes 0x00 0x40 are LSB 0 and MSB
    // 64, which is 64 × 128 = 8192, the centre.
    EXPECT_EQ (bytes, (std::vector<std::vector<juce::uint8>> { { 0xE1, 0x00, 0x40 }, { 0xE4, 0x00, 0x40 } }));

    juce::MidiBuffer later;
    m.processTick (later, 0, nullptr, nullptr, 44100.0);
    // The re-centre list is used up by one tick.
    EXPECT_TRUE (later.isEmpty());
}

TEST (CcTickManager, ChannelNibbleIsLimited)
{
    // Channels are counted from 1. Values outside 1..16 are clamped, so the status stays within
    // 0xE0..0xEF.
    EXPECT_EQ (CcTickManager::pitchBendStatus (1), 0xE0);
    EXPECT_EQ (CcTickManager::pitchBendStatus (16), 0xEF);
    EXPECT_EQ (CcTickManager::pitchBendStatus (17), 0xEF);
    EXPECT_EQ (CcTickManager::pitchBendStatus (0), 0xE0);
    EXPECT_EQ (CcTickManager::pitchBendStatus (-3), 0xE0);
}

TEST (CcTickManager, JobsFindTheirChannelAndStorageIsBounded)
{
    CcTickManager m;
    auto* a = addJob (m, 3, 1.0, 0.1, 0, 6);
    addJob (m, 4, 1.0, 0.1, 0, 6);
    EXPECT_EQ (m.findQueuedJobForChannel (3), a);
    EXPECT_EQ (m.findQueuedJobForChannel (9), nullptr);

    a->state = 0;   // only queued jobs are found (and sent)
    EXPECT_EQ (m.findQueuedJobForChannel (3), nullptr);

    // Two jobs already exist, so this fills the storage up to maxJobs. One more add then fails,
    // and reset frees the slots.
    for (int i = 2; i < CcTickManager::maxJobs; ++i)
        EXPECT_NE (m.addJob(), nullptr);
    EXPECT_EQ (m.addJob(), nullptr);

    m.reset();
    EXPECT_NE (m.addJob(), nullptr);
}

TEST (CcTickManager, OnlyQueuedJobsSendButAllAdvance)
{
    CcTickManager m;
    auto* silent = addJob (m, 3, 1.0, 0.5, 0, 6);
    silent->state = 0;
    addJob (m, 4, 1.0, 0.5, 0, 6);

    juce::MidiBuffer out;
    m.processTick (out, 0, nullptr, nullptr, 44100.0);
    ASSERT_EQ (out.getNumEvents(), 1);
    EXPECT_EQ ((*out.begin()).getMessage().getChannel(), 4);
    // With increment 0.5, one tick moves the silent job's progress from 0 to 0.5.
    EXPECT_DOUBLE_EQ (silent->progress, 0.5);

    // A reset re-centres only the channels of queued jobs.
    m.reset();
    EXPECT_EQ (m.channelsToRecentre, (juce::Array<int> { 4 }));
}

TEST (CcTickManager, BendsGoToTheRecorderAndThePreviewCollector)
{
    CcTickManager m;
    MidiFileRecorder recorder ({}, 1024);
    recorder.startRecording (true, 4, 4);
    // The recorder stamps the bend with the tick it was last told of, 10.
    recorder.tickHasHappened (10, 4, 4);

    juce::MidiMessageCollector collector;
    collector.reset (44100.0);

    addJob (m, 2, 1.0, 0.25, 0, 6);
    juce::MidiBuffer out;
    const double now = juce::Time::getMillisecondCounterHiRes();
    // The sample offset 441 is 10 ms at 44100 Hz. now is the base time the collector uses to place
    // the message.
    m.processTick (out, 441, &recorder, &collector, 44100.0, now);

    EXPECT_EQ (out.getNumEvents(), 1);
    ASSERT_EQ (recorder.events().getNumEvents(), 1);
    EXPECT_TRUE (recorder.events()[0].toMessage().isPitchWheel());
    EXPECT_DOUBLE_EQ (recorder.events()[0].time, 10.0);

    juce::MidiBuffer fromCollector;
    collector.removeNextBlockOfMessages (fromCollector, 4096);
    ASSERT_EQ (fromCollector.getNumEvents(), 1);
    EXPECT_TRUE ((*fromCollector.begin()).getMessage().isPitchWheel());
}
