// The host's input schedule: the events of every pass, in order, played from the loop held once.
#include <gtest/gtest.h>

#include "bench/AllocationCounter.h"
#include "host/InputSchedule.h"

#include <vector>

namespace
{
// 96 samples per quarter note: a quarter's samples read as its ticks at 96 per quarter.
Timeline timelineLooping (double loopQuarters)
{
    Timeline timeline;
    timeline.sampleRate = 96.0;
    timeline.bpm = 60.0;
    timeline.loopQuarters = loopQuarters;
    return timeline;
}

struct Sent
{
    juce::int64 sample;
    int channel;
    int note;
    bool on;

    bool operator== (const Sent& o) const { return sample == o.sample && channel == o.channel && note == o.note && on == o.on; }
};

std::ostream& operator<< (std::ostream& out, const Sent& s)
{
    return out << (s.on ? "on " : "off ") << s.channel << "/" << s.note << " @" << s.sample;
}

std::vector<Sent> walk (InputSchedule::Cursor cursor)
{
    std::vector<Sent> sent;

    for (; ! cursor.atEnd(); cursor.advance())
    {
        const auto& m = cursor.message();
        sent.push_back ({ cursor.sample(), m.getChannel(), m.getNoteNumber(), m.isNoteOn() });
    }

    return sent;
}

InputMidi inputOf (const std::vector<Sent>& events)   // sample read as ticks at 96 per quarter
{
    InputMidi input;

    for (const auto& e : events)
        input.events.emplace_back (e.sample / 96.0, e.on ? juce::MidiMessage::noteOn (e.channel, e.note, (juce::uint8) 100)
                                                          : juce::MidiMessage::noteOff (e.channel, e.note));
    return input;
}

struct ScheduleCase
{
    const char* name;
    std::vector<Sent> input;
    double loopQuarters;        // 0: no loop
    juce::int64 mainEnd;
    std::vector<Sent> sent;
    juce::int64 from = 0;       // the part of the input walked: from here
    juce::int64 to = -1;        // up to here (below 0: the input part's end)
};

class InputScheduleTest : public ::testing::TestWithParam<ScheduleCase> {};
}

TEST_P (InputScheduleTest, SendsEveryPassFromTheLoopAtItsOffset)
{
    const auto& c = GetParam();
    const auto input = inputOf (c.input);
    const InputSchedule schedule (input, timelineLooping (c.loopQuarters), c.mainEnd);

    EXPECT_EQ (walk (schedule.between (c.from, c.to < 0 ? c.mainEnd : c.to)), c.sent);
    if (c.from == 0 && c.to < 0)
        EXPECT_EQ (walk (schedule.begin()), c.sent);
}

INSTANTIATE_TEST_SUITE_P (Cases, InputScheduleTest, ::testing::Values (
    // A note still held at the end of the input is released there.
    ScheduleCase { "NoLoop", { { 0, 1, 60, true }, { 96, 1, 60, false }, { 192, 1, 62, true } }, 0.0, 192,
                   { { 0, 1, 60, true }, { 96, 1, 60, false }, { 192, 1, 62, true }, { 192, 1, 62, false } } },
    // An event at the loop's end is not part of the loop: the note ended there is released as
    // a held note at the pass's end; an event past it is never sent.
    ScheduleCase { "LoopRepeats", { { 0, 1, 60, true }, { 96, 1, 60, false }, { 144, 1, 64, true } }, 1.0, 288,
                   { { 0, 1, 60, true }, { 96, 1, 60, false }, { 96, 1, 60, true }, { 192, 1, 60, false },
                     { 192, 1, 60, true }, { 288, 1, 60, false } } },
    // A chord change exactly on the loop's end: the next chord belongs to the pass after the
    // loop, so it is never struck; the first chord is released at each pass's end and struck again.
    ScheduleCase { "ChordChangeOnTheLoopsEnd",
                   { { 0, 1, 60, true }, { 0, 1, 64, true }, { 192, 1, 60, false }, { 192, 1, 64, false },
                     { 192, 1, 65, true }, { 192, 1, 69, true }, { 384, 1, 65, false }, { 384, 1, 69, false } }, 2.0, 384,
                   { { 0, 1, 60, true }, { 0, 1, 64, true }, { 192, 1, 60, false }, { 192, 1, 64, false },
                     { 192, 1, 60, true }, { 192, 1, 64, true }, { 384, 1, 60, false }, { 384, 1, 64, false } } },
    // A tick's rounding that puts the change a hair before the loop's end changes nothing.
    ScheduleCase { "ChordChangeAHairBeforeTheLoopsEnd",
                   { { 0, 1, 60, true }, { 96, 1, 60, false }, { 96, 1, 62, true } }, 1.0 + 1.0e-10, 192,
                   { { 0, 1, 60, true }, { 96, 1, 60, false }, { 96, 1, 60, true }, { 192, 1, 60, false } } },
    // Held notes are released at each pass's end, channel by channel and note by note.
    ScheduleCase { "HeldOverTheLoopsEnd", { { 0, 2, 10, true }, { 96, 1, 100, true } }, 2.0, 288,
                   { { 0, 2, 10, true }, { 96, 1, 100, true }, { 192, 1, 100, false }, { 192, 2, 10, false },
                     { 192, 2, 10, true }, { 288, 1, 100, true }, { 288, 1, 100, false }, { 288, 2, 10, false } } },
    // The input part ends within a pass: its later events are not sent, held notes end there.
    ScheduleCase { "EndWithinAPass", { { 0, 1, 60, true }, { 96, 1, 62, true } }, 2.0, 240,
                   { { 0, 1, 60, true }, { 96, 1, 62, true }, { 192, 1, 60, false }, { 192, 1, 62, false },
                     { 192, 1, 60, true }, { 240, 1, 60, false } } },
    ScheduleCase { "NoInput", {}, 1.0, 480, {} },
    // A transport that starts within the input sends nothing before its start, a note-off of
    // a note struck before it included.
    ScheduleCase { "FromWithinTheInput", { { 0, 1, 60, true }, { 96, 1, 62, true }, { 144, 1, 60, false } }, 0.0, 192,
                   { { 144, 1, 60, false } }, 100 },
    // One that stops sends the events before its stop, not those at it, and releases there
    // the notes it holds.
    ScheduleCase { "ToAStop", { { 0, 1, 60, true }, { 96, 1, 62, true }, { 144, 1, 60, false } }, 0.0, 192,
                   { { 0, 1, 60, true }, { 96, 1, 60, false } }, 0, 96 },
    // Within a loop: from the second pass's middle to the third's, released at the pass's end
    // and at the stop.
    ScheduleCase { "FromAndToWithinALoop", { { 0, 1, 60, true }, { 48, 1, 62, true } }, 1.0, 480,
                   { { 144, 1, 62, true }, { 192, 1, 62, false }, { 192, 1, 60, true }, { 200, 1, 60, false } }, 100, 200 }),
    [] (const auto& info) { return std::string (info.param.name); });

// A loop of many events at its start, as a file of a million notes at tick 0: every pass
// is played from the events held once, and a walk over a thousand passes allocates no more
// than one over a single pass (nothing), so the schedule's memory does not grow with passes.
TEST (InputSchedule, ManyPassesTakeTheMemoryOfOne)
{
    if (! allocations::isAvailable())
        GTEST_SKIP() << "not measured in a build with a sanitizer";

    std::vector<Sent> notes;
    for (int i = 0; i < 5000; ++i)
    {
        notes.push_back ({ 0, i % 16 + 1, i % 128, true });
        notes.push_back ({ 0, i % 16 + 1, i % 128, false });
    }
    const auto input = inputOf (notes);

    const auto passesWalked = [&] (int passes, std::size_t& allocated)
    {
        const auto timeline = timelineLooping (1.0);
        juce::int64 sent = 0, lastSample = 0;

        allocations::startCounting();
        {
            const InputSchedule schedule (input, timeline, timeline.sampleAt (passes));
            for (auto cursor = schedule.begin(); ! cursor.atEnd(); cursor.advance())
            {
                ++sent;
                lastSample = cursor.sample();
            }
        }
        allocated = allocations::stopCounting();

        EXPECT_EQ (lastSample, timeline.passStart (passes - 1)) << passes;
        return sent;
    };

    std::size_t allocatedForOne = 1, allocatedForMany = 1;
    EXPECT_EQ (passesWalked (1, allocatedForOne), (juce::int64) notes.size());
    EXPECT_EQ (passesWalked (1000, allocatedForMany), (juce::int64) notes.size() * 1000);
    EXPECT_EQ (allocatedForOne, 0u);
    EXPECT_EQ (allocatedForMany, 0u);
}
