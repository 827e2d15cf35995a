// The text form of long chord progressions costs in proportion to the notes: the
// generator's state saved and restored, the progression copied as a "cps1" data string,
// and such a data string of note-ons loaded.
#include "generator/GeneratorFixture.h"
#include "storage/LoadSaveDataStrings.h"
#include "support/ThreadCpuTime.h"

namespace
{
// Chords of sixteen notes, one on every eighth note (as many as a progression may hold).
constexpr int notesPerChord = 16;

double startOfNote (int i)
{
    return 48.0 * (i / notesPerChord);
}

// count notes of a quarter in such chords, cycling through sixteen pitches.
juce::MidiMessageSequence manyNotes (int count)
{
    juce::MidiMessageSequence s;

    for (int i = 0; i < count; ++i)
    {
        s.addEvent (juce::MidiMessage::noteOn (1, 60 + i % notesPerChord, (juce::uint8) 100).withTimeStamp (startOfNote (i)));
        s.addEvent (juce::MidiMessage::noteOff (1, 60 + i % notesPerChord, (juce::uint8) 0).withTimeStamp (startOfNote (i) + 96));
    }

    return s;
}

// A "cps1" data string of count note-ons without note-offs in such chords, cycling through
// 24 pitches, both parts alike; in the text they come latest first.
juce::String noteOnsDataString (int count)
{
    juce::MemoryOutputStream data;
    data << "bpm:120;mt:4;mb:4;tpq:96;data:";

    for (int i = count; --i >= 0;)
        data << "N" << 48 + i % 24 << ",100:" << (int) startOfNote (i) << "|";

    data << ";";
    const auto part = data.toString();
    return LoadSaveDataStrings::convertStringToDatastring (part + "^" + part, "cps1");
}

int noteOnsIn (const juce::MidiMessageSequence& s)
{
    int count = 0;

    for (auto* holder : s)
        count += holder->message.isNoteOn() ? 1 : 0;

    return count;
}
}

using ProgressionTextGrowth = GeneratorFixture;

TEST_F (ProgressionTextGrowth, ALongProgressionIsSavedCopiedAndRestoredInProportionToItsNotes)
{
    const int counts[] = { 10000, 100000 };
    double writing[2] {}, copying[2] {}, reading[2] {};

    for (int i = 0; i < 2; ++i)
    {
        auto& chords = gen().chordProgressionModel;
        chords.originalSequence = manyNotes (counts[i]);
        chords.transformedSequence = manyNotes (counts[i]);

        std::unique_ptr<juce::XmlElement> xml;
        writing[i] = testenv::leastThreadCpuSeconds (2, [&] { xml = gen().createStateXml(); });
        ASSERT_NE (xml, nullptr);

        juce::String copied;
        copying[i] = testenv::leastThreadCpuSeconds (2, [&]
        {
            copied = LoadSaveDataStrings::convertStringToDatastring (chords.getChordProgressionDataString(), "cps1");
        });
        EXPECT_TRUE (LoadSaveDataStrings::isValidDatastring (copied.removeCharacters (" ")));

        reading[i] = testenv::leastThreadCpuSeconds (2, [&] { gen().setModelFromXml (*xml); });
        EXPECT_EQ (noteOnsIn (chords.originalSequence), counts[i]);
        EXPECT_EQ (noteOnsIn (chords.transformedSequence), counts[i]);
    }

    EXPECT_LT (testenv::costGrowth (writing[0], writing[1]), testenv::tenfoldGrowthLimit);
    EXPECT_LT (testenv::costGrowth (copying[0], copying[1]), testenv::tenfoldGrowthLimit);
    EXPECT_LT (testenv::costGrowth (reading[0], reading[1]), testenv::tenfoldGrowthLimit);
}

TEST_F (ProgressionTextGrowth, DataStringOfNoteOnsLoadsInProportionToItsNotes)
{
    const int counts[] = { 10000, 100000 };
    double cost[2] {};

    for (int i = 0; i < 2; ++i)
    {
        const auto dataString = noteOnsDataString (counts[i]);
        auto& chords = gen().chordProgressionModel;
        bool loaded = false;

        cost[i] = testenv::leastThreadCpuSeconds (2, [&]
        {
            loaded = chords.loadChordProgressionFromDataString (LoadSaveDataStrings::convertDatastringToString (dataString.removeCharacters (" ")), false);
        });

        ASSERT_TRUE (loaded);
        EXPECT_EQ (noteOnsIn (chords.transformedSequence), counts[i]);
        EXPECT_GE (chords.transformedSequence.getNumEvents(), 2 * counts[i] - 24) << "each struck again ends the one before";
    }

    EXPECT_LT (testenv::costGrowth (cost[0], cost[1]), testenv::tenfoldGrowthLimit);
}
