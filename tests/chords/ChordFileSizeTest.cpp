// Chord files far larger than any progression, and FIFOs in a chord file's place: the
// model refuses them without reading them, so its memory stays where it was and it
// never waits for a writer.
#include <gtest/gtest.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "chords/ChordModelFixture.h"
#include "storage/MidiDataModel.h"
#include "support/HangWatchdog.h"

using chordmodel::blockChords;
using chordmodel::linesOf;

namespace
{
constexpr juce::int64 hugeFileBytes = 1536LL * 1024 * 1024;
// Far below the huge file's size, far above what the test itself needs.
constexpr long maxPeakGrowthKilobytes = 256 * 1024;

long peakResidentKilobytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A standard MIDI file of one track with one note of a quarter.
juce::MemoryBlock oneNoteMidi()
{
    const juce::uint8 bytes[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96,
                                  'M', 'T', 'r', 'k', 0, 0, 0, 12,
                                  0x00, 0x90, 48, 100, 0x60, 0x80, 48, 0, 0x00, 0xff, 0x2f, 0x00 };
    return juce::MemoryBlock (bytes, sizeof (bytes));
}

juce::MemoryBlock progressionText()
{
    MidiDataModel data;
    data.sequence = blockChords ({ { 48, 52, 55 } });
    const auto part = data.getString();
    const auto text = part + "^" + part;
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

enum class Kind { huge, fifo };

struct Row
{
    const char* name;
    Kind kind;
    std::function<juce::MemoryBlock()> start;   // what a huge file begins with
};
}

class ChordFileSizeTest : public ChordModelFixture
{
protected:
    // A usable file start, then a hole up to hugeFileBytes (nothing written there); or a FIFO.
    juce::File make (const Row& row)
    {
        const auto file = home.getChildFile (row.name);

        if (row.kind == Kind::fifo)
        {
            EXPECT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
            return file;
        }

        EXPECT_TRUE (file.replaceWithData (row.start().getData(), row.start().getSize()));
        EXPECT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) hugeFileBytes), 0);
        EXPECT_EQ (file.getSize(), hugeFileBytes);
        return file;
    }
};

TEST_F (ChordFileSizeTest, HugeFilesAndFifosAreRefusedUnread)
{
    const Row rows[] = {
        { "huge.cps", Kind::huge, progressionText },
        { "huge.mid", Kind::huge, oneNoteMidi },
        { "fifo.cps", Kind::fifo, {} },
        { "fifo.mid", Kind::fifo, {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto file = make (row);
        cpm().loadTestChordProgression (false);
        const auto before = linesOf (cpm().originalSequence);
        const auto peakBefore = peakResidentKilobytes();

        {
            testenv::HangWatchdog watchdog ("loading " + juce::String (row.name));

            if (file.hasFileExtension ("mid"))
                cpm().loadChordProgressionFromMidiFile (file.getFullPathName());
            else
                cpm().chordFileChosen (file.getFullPathName());
        }

        EXPECT_EQ (linesOf (cpm().originalSequence), before);
        EXPECT_LT (peakResidentKilobytes() - peakBefore, maxPeakGrowthKilobytes);
        file.deleteFile();
    }
}
