// MIDI files of note-ons that no note-off ends, through every reader of outside MIDI
// files: the cost grows with the file, not with its square.
#include <gtest/gtest.h>

#include "chords/ChordModelFixture.h"
#include "chords/MidiChordProgressionsConverter.h"
#include "converter/MidiConverterFileReader.h"
#include "converter/MidiFileBuilder.h"
#include "converter/RawMidi.h"
#include "support/ThreadCpuTime.h"

namespace
{
// count note-ons of channel 1 cycling through the white keys (so that C major fits), and
// not one note-off: each note-on is ended only by the next one of its note. Spread: two a tick; else the first
// half at tick 0, the second at 384 and the last at 768, three chords whatever the count.
juce::MemoryBlock unendedNotes (int count, bool spread)
{
    std::vector<uint8_t> whiteKeys;

    for (int note = 0; note < 128; ++note)
        if (juce::String ("101011010101")[note % 12] == '1')
            whiteKeys.push_back ((uint8_t) note);

    rawmidi::TrackBody track;

    for (int i = 0; i < count; ++i)
    {
        const uint32_t delta = spread ? (uint32_t) (i % 2) : (i == count / 2 || i == count - 1 ? 384 : 0);
        track.at (delta, { 0x90, whiteKeys[(size_t) i % whiteKeys.size()], 100 });
    }

    return rawmidi::file (0, 96, { track.end() });
}
}

class UnendedNotesGrowthTest : public ChordModelFixture
{
protected:
    struct Reader
    {
        const char* label;
        bool spread;
        std::function<bool (const juce::File&)> read;
    };

    // Reading the file, which must be read.
    static std::function<void()> readingOf (const Reader& reader, const juce::File& file)
    {
        return [&reader, file]
        {
            EXPECT_TRUE (reader.read (file)) << reader.label << ": " << file.getFileName();
        };
    }
};

TEST_F (UnendedNotesGrowthTest, ReadingCostsInProportionToTheNotes)
{
    const auto folder = home.getChildFile ("unended");
    const Reader readers[] = {
        { "converter", true, [] (const juce::File& file)
          {
              juce::FileInputStream in (file);
              MidiConverterFileReader reader;
              return reader.read (in) && reader.notes.size() > 1000;
          } },
        { "chord progression", true, [this] (const juce::File& file)
          {
              cpm().chordProgressionAvailable = false;
              cpm().loadChordProgressionFromMidiFile (file.getFullPathName());
              return cpm().chordProgressionAvailable && interaction.boxes.isEmpty();
          } },
        { "batch converter", false, [&folder] (const juce::File& file)
          {
              const auto out = folder.getChildFile ("out");
              out.deleteRecursively();
              return MidiChordProgressionsConverter::convertFile (file, out).wasOk();
          } },
    };

    for (const auto& reader : readers)
    {
        const auto fileOf = [&] (int count)
        {
            return testmidi::write (folder.getChildFile ("C Unended " + juce::String (count) + ".mid"), unendedNotes (count, reader.spread));
        };

        const auto [smaller, larger] = testenv::leastThreadCpuSecondsByTurns (3, readingOf (reader, fileOf (40000)),
                                                                              readingOf (reader, fileOf (400000)));
        EXPECT_LT (testenv::costGrowth (smaller, larger), testenv::tenfoldGrowthLimit)
            << reader.label << ": " << smaller << " s and " << larger << " s of CPU time";
    }
}
