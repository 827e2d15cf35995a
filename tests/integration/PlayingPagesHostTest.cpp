// Pages played through the headless host: a held chord comes out as the notes of the
// current page's patterns, in time with the host.
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "core/PluginProcessor.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/LoadSave.h"
#include "support/HostRunner.h"
#include "support/TestEnvironment.h"

using namespace hosttest;

namespace
{
Event on (int tick, int channel, int note, int velocity = 100) { return { tick, { 0x90 + channel - 1, note, velocity } }; }
Event off (int tick, int channel, int note) { return { tick, { 0x80 + channel - 1, note, 0 } }; }

// Page 0's first pattern "0|-|1|-|2|-" over C major (60, 64, 67), worked out by hand:
// steps of 24 ticks (a sixteenth), so pairs of 48 ticks; the note steps 0, 2 and 4 fall
// on ticks 0, 48 and 96 of each 144-tick cycle, and the note values 0, 1 and 2 pick
// 60, 64 and 67. One tick before each note step (its decision tick) the pattern's
// sounding note ends; the empty steps end nothing. Velocity: the sequencer takes the
// first note's 100, the steps have full velocity. Channel 1.
// The chord is released at tick `releaseTick`; the sequencer then ends at that tick.
std::vector<Event> cMajorPattern (int releaseTick, int offset = 0)
{
    const int notes[] = { 60, 64, 67 };
    std::vector<Event> events;

    for (int step = 0;; ++step)
    {
        const int start = offset + step * 48;
        const int stepStart = step * 48;
        if (stepStart >= releaseTick)
            break;

        const int note = notes[step % 3];
        events.push_back (on (start, 1, note));
        if (stepStart + 47 < releaseTick)
            events.push_back (off (start + 47, 1, note));
        else
            events.push_back (off (offset + releaseTick, 1, note)); // the end of the sequencer
    }

    std::sort (events.begin(), events.end());
    return events;
}

std::vector<Event> notesBetween (const std::vector<Event>& events, int from, int to)
{
    std::vector<Event> result;
    for (const auto& e : events)
        if (e.tick >= from && e.tick < to)
            result.push_back (e);
    return result;
}

juce::File writeMidi (const juce::File& file, std::initializer_list<std::pair<int, juce::MidiMessage>> events)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0);
    for (auto& e : events)
        track.addEvent (e.second, e.first);
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (96);
    midi.addTrack (track);
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out);
    return file;
}

MidiOut play (const juce::File& dir, const juce::StringArray& extraArgs, const juce::String& midiPath,
              const juce::String& flavour = "0")
{
    juce::StringArray args { "--plugin", bundle (flavour).getFullPathName(), "--midi", midiPath,
                             "--out-midi", dir.getChildFile ("out.mid").getFullPathName(),
                             "--out-wav", dir.getChildFile ("out.wav").getFullPathName() };
    args.addArray (extraArgs);
    const auto run = runHost (args);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    return readMidi (dir.getChildFile ("out.mid"));
}
}

TEST (PlayingPages, HeldChordPlaysTheFirstPatternOfPageZero)
{
    const auto out = play (workFolder(), { "--bpm", "120" }, dataPath ("c-major-chord.mid"));
    ASSERT_TRUE (out.readOk);

    // the chord is held for four bars: 1536 ticks
    const auto expected = cMajorPattern (1536);
    EXPECT_EQ (out.noteEvents(), expected);
    ASSERT_EQ (expected.size(), 64u);
    EXPECT_EQ (expected.back(), off (1535, 1, 64)); // ... 64 from 1488 ends one tick before the release
}

TEST (PlayingPages, FreeRunningClockPlaysTheSamePatternWhileTheHostIsStopped)
{
    const auto out = play (workFolder(), { "--bpm", "120", "--stopped" }, dataPath ("c-major-chord.mid"));
    ASSERT_TRUE (out.readOk);
    EXPECT_EQ (out.noteEvents(), cMajorPattern (1536));
}

TEST (PlayingPages, LoopRestartInTheHostRestartsThePatterns)
{
    // one-bar loop, two passes: the second bar starts the pattern from its first step
    // (without the restart it would be in the middle of its third cycle: 67 at tick 384)
    const auto out = play (workFolder(), { "--bpm", "120", "--loop-bars", "1", "--bars", "2" }, dataPath ("c-major-chord.mid"));
    ASSERT_TRUE (out.readOk);

    const auto notes = out.noteEvents();
    const auto firstBar = cMajorPattern (384);
    EXPECT_EQ (notesBetween (notes, 0, 384), firstBar);

    auto secondBar = notesBetween (notes, 384, 768);
    ASSERT_FALSE (secondBar.empty());
    EXPECT_EQ (secondBar.front(), on (384, 1, 60));

    std::vector<Event> shifted;
    for (auto e : notesBetween (firstBar, 0, 383))
        shifted.push_back ({ e.tick + 384, e.bytes });
    EXPECT_EQ (notesBetween (secondBar, 384, 767), shifted);
}

TEST (PlayingPages, NoteTwoSwitchesToPageTwo)
{
    // A state whose page 2 plays "2|1|0" on channel 3; made by an instance in this process.
    auto dir = workFolder();
    const auto stateFile = dir.getChildFile ("page2.xml");
    {
        ArdentixAudioProcessor processor (BuildConfig { "Tonalyx", "0" });
        auto& model = processor.pluginModel;
        auto* pattern = model.getPatternModelForId (model.pages[2]->patternIds[0]);
        pattern->setFromPatternString ("2|1|0");
        pattern->setChannel (3);
        pattern->setActive (1, true);

        ASSERT_TRUE (model.stateXml.getXml()->writeTo (stateFile));
    }

    const auto input = writeMidi (dir.getChildFile ("switch.mid"),
                                  { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
                                    { 0, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100) },
                                    { 0, juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100) },
                                    { 384, juce::MidiMessage::noteOn (1, 2, (juce::uint8) 100) },
                                    { 400, juce::MidiMessage::noteOff (1, 2) },
                                    { 768, juce::MidiMessage::noteOff (1, 60) },
                                    { 768, juce::MidiMessage::noteOff (1, 64) },
                                    { 768, juce::MidiMessage::noteOff (1, 67) } });

    const auto out = play (dir, { "--bpm", "120", "--state-xml", stateFile.getFullPathName() }, input.getFullPathName());
    ASSERT_TRUE (out.readOk);
    const auto notes = out.noteEvents();

    // bar 1: page 0 as before; its sequencer is ended by the switch at tick 384
    EXPECT_EQ (notesBetween (notes, 0, 384), cMajorPattern (384));

    // bar 2: page 2's pattern from tick 384 on: 67, 64, 60 every 24 ticks on channel 3,
    // each ending one tick before the next step; released at 768
    std::vector<Event> expected;
    const int cycle[] = { 67, 64, 60 };
    for (int step = 0; 384 + step * 24 < 768; ++step)
    {
        const int tick = 384 + step * 24;
        expected.push_back (on (tick, 3, cycle[step % 3]));
        expected.push_back (off (tick + 23, 3, cycle[step % 3]));
    }
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (notesBetween (notes, 384, 800), expected);
}
