// The recorder and the generator clock as the processor drives them.
#include <gtest/gtest.h>

#include "core/ClockTickManager.h"
#include "core/MidiFileRecorder.h"
#include "core/PluginProcessor.h"
#include "support/BlockDriver.h"
#include "support/ManualPlayHead.h"

using testenv::BlockDriver;

namespace
{
struct NoteEvent
{
    int tick, status, note, velocity;
    bool operator== (const NoteEvent& o) const { return tick == o.tick && status == o.status && note == o.note && velocity == o.velocity; }
    bool operator< (const NoteEvent& o) const
    {
        return std::tie (tick, status, note, velocity) < std::tie (o.tick, o.status, o.note, o.velocity);
    }
};

std::ostream& operator<< (std::ostream& out, const NoteEvent& e)
{
    return out << "{" << e.tick << " " << std::hex << e.status << std::dec << " " << e.note << " " << e.velocity << "}";
}

// Note events of a MIDI buffer whose positions count samples from the start of the run.
std::vector<NoteEvent> notesOf (const juce::MidiBuffer& buffer, double samplesPerTick)
{
    std::vector<NoteEvent> result;
    for (const auto meta : buffer)
    {
        const auto m = meta.getMessage();
        if (m.isNoteOnOrOff())
            result.push_back ({ (int) std::floor (meta.samplePosition / samplesPerTick), m.getRawData()[0],
                                m.getNoteNumber(), m.getVelocity() });
    }
    std::sort (result.begin(), result.end());
    return result;
}

// The finished recording, written as a Standard MIDI File and read back.
juce::MidiFile writtenAndReadBack (const juce::MidiFile& file)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (file.writeTo (out, 1));
    juce::MidiFile read;
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    EXPECT_TRUE (read.readFrom (in));
    return read;
}

std::vector<NoteEvent> notesOf (const juce::MidiFile& file, juce::StringArray& trackNames)
{
    std::vector<NoteEvent> result;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* holder : *file.getTrack (t))
        {
            const auto& m = holder->message;
            if (m.isTrackNameEvent())
                trackNames.add (m.getTextFromTextMetaEvent());
            else if (m.isNoteOnOrOff())
                result.push_back ({ juce::roundToInt (m.getTimeStamp()), m.getRawData()[0], m.getNoteNumber(), m.getVelocity() });
        }
    std::sort (result.begin(), result.end());
    return result;
}

// What the recorder keeps of the notes sent to the host:
// - a note-off made at tick T carries the lead -1, so it is recorded at T + 1 (it ends
//   where the next note begins);
// - the host stopped less than a quarter note after a bar line, so the recording is cut
//   one tick before that bar line: later note-ons go, later note-offs move to the cut.
std::vector<NoteEvent> recordedFromSent (const std::vector<NoteEvent>& sent, int cut)
{
    std::vector<NoteEvent> result;
    for (auto e : sent)
    {
        const bool isOff = (e.status & 0xf0) == 0x80;
        if (isOff)
            e.tick = std::min (e.tick + 1, cut);
        else if (e.tick > cut)
            continue;
        result.push_back (e);
    }
    std::sort (result.begin(), result.end());
    return result;
}

juce::MidiBuffer chordOn()
{
    juce::MidiBuffer b;
    for (int note : { 60, 64, 67 })
        b.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    return b;
}
}

TEST (RecorderWiring, HostRunIsRecordedEventByEventAsSentToTheHost)
{
    PluginModel model (BuildConfig { "Tonalyx", "0" });
    BlockDriver driver (model, 441); // 441 samples: 0.02 quarter notes at 120 bpm

    // four bars and a little: the chord is held throughout, then the host stops at 16.4
    const auto sent = driver.playFrom (0.0, 820, 120.0, [] (int b) { return b == 0 ? chordOn() : juce::MidiBuffer(); });
    driver.run (BlockDriver::stopped());
    model.midiFileRecorder->finishClosedRun();   // the message thread builds the file

    ASSERT_TRUE (model.midiFileRecorder->isFinalized);
    juce::StringArray names;
    const auto recorded = notesOf (writtenAndReadBack (model.midiFileRecorder->midiFile), names);

    // The host stopped about 40 ticks after the bar line at 1536: the cut is at 1535.
    const auto expected = recordedFromSent (notesOf (sent, model.tickClock.samplesPerTick()), 1535);
    ASSERT_EQ (expected.size(), 64u);
    EXPECT_EQ (recorded, expected);
    EXPECT_EQ (names, juce::StringArray { "Melody" });
    EXPECT_EQ (model.midiFileRecorder->midiFile.getTimeFormat(), 96);
}

TEST (RecorderWiring, LoopPassesAreLaidEndToEnd)
{
    PluginModel model (BuildConfig { "Tonalyx", "0" });
    BlockDriver driver (model, 441);

    // a one-bar loop (4 quarter notes = 200 blocks), played twice, then the host stops
    juce::MidiBuffer sent;
    for (int b = 0; b < 400; ++b)
    {
        const double ppq = (b % 200) * 0.02;
        auto out = driver.run (BlockDriver::playing (ppq), b == 0 ? chordOn() : juce::MidiBuffer());
        sent.addEvents (out, 0, -1, b * 441);
    }
    driver.run (BlockDriver::stopped());
    model.midiFileRecorder->finishClosedRun();

    juce::StringArray names;
    const auto recorded = notesOf (writtenAndReadBack (model.midiFileRecorder->midiFile), names);

    // the second pass starts 384 ticks after the first, as on the host's timeline; the
    // host stops where the second pass ends, so the cut is at 768
    EXPECT_EQ (recorded, recordedFromSent (notesOf (sent, model.tickClock.samplesPerTick()), 768));
    EXPECT_TRUE (std::any_of (recorded.begin(), recorded.end(), [] (const NoteEvent& e) { return e.tick >= 384; }));
}

namespace
{
struct TickLog : ClockTickSubscriber
{
    void newTickHasHappened (juce::int64 tick, juce::int64, bool isPlaying, juce::MidiBuffer*, double, int,
                             juce::Array<juce::MidiMessage>&) override
    {
        ticks.push_back ({ tick, isPlaying });
    }

    void loopRestartHasHappened() override { ++loops; }

    std::vector<std::pair<juce::int64, bool>> ticks;
    int loops = 0;
};
}

TEST (GeneratorClockWiring, GeneratorFlavourDrivesSubscribersFromTheHostAndItsOwnClock)
{
    ArdentixAudioProcessor processor (BuildConfig { "Tonalyx", "2" });
    ASSERT_NE (processor.clockTickManager, nullptr);
    TickLog log;
    processor.clockTickManager->addClockTickSubscriber (&log);

    testenv::ManualPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (44100.0, 441);
    juce::AudioBuffer<float> audio (2, 441);
    juce::MidiBuffer midi;

    // one quarter note of host play: ticks 0 to 95, one per tick of the host's position
    for (int b = 0; b < 50; ++b)
    {
        playHead.ppq = b * 0.02;
        processor.processBlock (audio, midi);
    }
    ASSERT_GE (log.ticks.size(), 95u);
    EXPECT_EQ (log.ticks.front().first, 0);
    for (size_t i = 1; i < log.ticks.size(); ++i)
        EXPECT_EQ (log.ticks[i].first, log.ticks[i - 1].first + 1) << i;
    EXPECT_TRUE (log.ticks.back().second);

    // the host jumps back: a tick that does not play ends what sounds, the restart is
    // noticed and ticks start again from 0
    playHead.ppq = 0.0;
    const auto before = log.ticks.size();
    processor.processBlock (audio, midi);
    EXPECT_EQ (log.loops, 1);
    ASSERT_GT (log.ticks.size(), before + 1);
    EXPECT_FALSE (log.ticks[before].second);
    EXPECT_EQ (log.ticks[before + 1].first, 0);
    EXPECT_TRUE (log.ticks[before + 1].second);

    // the host stops: the clock's own sample clock goes on ticking
    playHead.playing = false;
    const auto atStop = log.ticks.size();
    for (int b = 0; b < 10; ++b)
        processor.processBlock (audio, midi);
    EXPECT_GE (log.ticks.size() - atStop, 18u); // 10 blocks of 441 samples at 229.6875 per tick
    EXPECT_FALSE (log.ticks.back().second);

    processor.setPlayHead (nullptr);
}
