#include <gtest/gtest.h>
#include <climits>
#include <set>

#include "chords/ChordFileFixture.h"
#include "chords/ChordModelFixture.h"
#include "chords/MidiChordProgressionsConverter.h"
#include "converter/MidiFileBuilder.h"
#include "converter/RawMidi.h"
#include "storage/LoadSaveDataStrings.h"
#include "storage/MidiDataModel.h"

using chordmodel::blockChords;
using chordmodel::linesOf;

namespace
{
// A standard MIDI file of raw chunks: a header and one track per entry.
juce::MemoryBlock rawMidi (int type, int tracks, int division, const juce::Array<juce::MemoryBlock>& trackData)
{
    juce::MemoryOutputStream out;
    out.write ("MThd", 4);
    out.writeIntBigEndian (6);
    out.writeShortBigEndian ((short) type);
    out.writeShortBigEndian ((short) tracks);
    out.writeShortBigEndian ((short) division);

    for (const auto& data : trackData)
    {
        out.write ("MTrk", 4);
        out.writeIntBigEndian ((int) data.getSize());
        out << data;
    }

    return out.getMemoryBlock();
}

// One note of a quarter, then the end of the track.
juce::MemoryBlock oneNoteTrack()
{
    const juce::uint8 bytes[] = { 0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xff, 0x2f, 0x00 };
    return juce::MemoryBlock (bytes, sizeof (bytes));
}

juce::MemoryBlock bytesOf (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
}

class ChordProgressionLoadingTest : public ChordModelFixture
{
protected:
    juce::File writeMidi (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        return testmidi::write (home.getChildFile ("midi").getChildFile (name), bytes);
    }

    // What the model holds, to see that a refused load changed nothing.
    juce::String snapshot()
    {
        return linesOf (cpm().originalSequence) + " / " + linesOf (cpm().transformedSequence) + " / "
             + juce::String (cpm().numerator) + "/" + juce::String (cpm().denominator) + " / "
             + generator().scaleModel.getScaleNameIncludingRoot() + " / " + cpm().appliedChanges.joinIntoString ("|")
             + " / " + juce::String ((int) cpm().chordProgressionAvailable)
             + " / " + juce::String (cpm().originalMidiFile.getNumTracks()) + juce::String (cpm().transformedMidiFile.getNumTracks());
    }

    // A loaded progression that later loads must replace or keep.
    void loadSomething()
    {
        cpm().loadTestChordProgression (false);
        generator().scaleModel.setFromScaleString ("D Minor");
        cpm().appliedChanges = { "kept" };
        cpm().generator.lastAlgorithmName = "Pop";
        takeMessages();
    }

    // A text form whose parts carry these chords and this scale.
    static juce::String textOf (const juce::MidiMessageSequence& original, const juce::MidiMessageSequence& transformed,
                                const juce::String& scale = "A Minor", int numerator = 4)
    {
        auto part = [&] (const juce::MidiMessageSequence& s)
        {
            MidiDataModel data;
            data.bpm = 100;
            data.numerator = numerator;
            data.scale.setFromScaleString (scale);
            data.sequence = s;
            return data.getString();
        };

        return part (original) + "^" + part (transformed);
    }

    // Views the model shows its boxes over and parents its dialogs to; they outlive the instance.
    juce::Component editorView, mainContent;
};

TEST_F (ChordProgressionLoadingTest, TheTextHashIsPositiveEvenForTheMostNegativeHashAndForZero)
{
    // The framework's own text hash gives these two their extreme values.
    ASSERT_EQ (juce::String ("polygenelubricants").hashCode(), INT_MIN);
    ASSERT_EQ (juce::String ("f5a5a608").hashCode(), 0);

    struct Case { juce::String text; int expected; };
    const Case cases[] = {
        { "", 1 },                               // 0 would read as "no progression"
        { "f5a5a608", 1 },
        { "a", 97 },
        { "ab", 3105 },
        { juce::String (juce::CharPointer_UTF8 ("\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e")), 602267 },   // code points, not UTF-16 units
        { "chord progression", 995157769 },      // -995157769 before its absolute value
        { "polygenelubricants", INT_MAX },       // exactly INT_MIN
    };

    for (const auto& c : cases)
        EXPECT_EQ (ChordProgressionModel::hashOfDataString (c.text), c.expected) << c.text;
}

TEST_F (ChordProgressionLoadingTest, ARefusedTextChangesNothingAndSaysNothing)
{
    const auto chords = blockChords ({ { 45, 57, 60, 64 } });
    const auto good = textOf (chords, chords);
    MidiDataModel empty;

    const juce::String cases[] = {
        "",
        good.upToFirstOccurrenceOf ("^", false, false),                     // one part
        good.upToFirstOccurrenceOf ("^", true, false),                      // one part and a trailing "^"
        "^" + good.fromFirstOccurrenceOf ("^", false, false),               // the first part empty
        good.upToFirstOccurrenceOf ("^", true, false) + "^x",              // the second part empty
        good.upToFirstOccurrenceOf ("^", true, false) + empty.getString(), // parses, but holds no notes
        good.upToFirstOccurrenceOf ("^", true, false) + "bpm:120;data:N60,0:0|n60:96|;",   // only a silent note-on
        good.upToFirstOccurrenceOf ("^", true, false) + "no MIDI text at all",
    };

    for (bool setHash : { false, true })
        for (const auto& text : cases)
        {
            loadSomething();
            generator().hashCodeForChordsAndScale = 5;
            const auto before = snapshot();

            EXPECT_FALSE (cpm().loadChordProgressionFromDataString (text, setHash)) << text;

            EXPECT_EQ (snapshot(), before) << text;
            EXPECT_EQ (generator().hashCodeForChordsAndScale, 5);
            EXPECT_TRUE (takeMessages().isEmpty()) << text;
        }
}

TEST_F (ChordProgressionLoadingTest, ATextLoadsItsFirstTwoPartsAndTheFirstPartsScale)
{
    const auto original = blockChords ({ { 57, 60, 64 }, { 53, 57, 60 } });
    const auto transformed = blockChords ({ { 45, 57, 60, 64 }, { 41, 53, 57, 60 } });
    const auto text = textOf (original, transformed, "A Minor", 3) + "^" + textOf (transformed, original);

    loadSomething();
    cpm().numerator = 6;
    cpm().denominator = 8;
    EXPECT_TRUE (cpm().loadChordProgressionFromDataString (text, false));

    EXPECT_EQ (linesOf (cpm().originalSequence), "0-384 [57 60 64], 384-768 [53 57 60]");
    EXPECT_EQ (linesOf (cpm().transformedSequence), "0-384 [45 57 60 64], 384-768 [41 53 57 60]");
    ASSERT_EQ (cpm().originalMidiFile.getNumTracks(), 1);
    ASSERT_EQ (cpm().transformedMidiFile.getNumTracks(), 1);
    EXPECT_EQ (linesOf (*cpm().originalMidiFile.getTrack (0)), linesOf (cpm().originalSequence));
    EXPECT_EQ (linesOf (*cpm().transformedMidiFile.getTrack (0)), linesOf (cpm().transformedSequence));
    EXPECT_EQ (cpm().transformedMidiFile.getTimeFormat(), 96);
    EXPECT_EQ (generator().scaleModel.getScaleNameIncludingRoot(), "A Minor");
    // The text's own signature comes back with it.
    EXPECT_EQ (cpm().numerator, 3);
    EXPECT_EQ (cpm().denominator, 4);
    EXPECT_TRUE (cpm().appliedChanges.isEmpty());
    EXPECT_TRUE (cpm().chordProgressionAvailable);
    EXPECT_EQ (cpm().generator.lastAlgorithmName, "Pop");
    EXPECT_EQ (takeMessages(), juce::StringArray ({ ChordProgressionModel::updateMessage, ChordProgressionModel::availableMessage }));
}

TEST_F (ChordProgressionLoadingTest, TheSameTextWithAndWithoutHashLeavesTheSameProgressions)
{
    const auto chords = blockChords ({ { 36, 48, 52, 55 }, { 43, 55, 59, 62 } });
    const auto text = textOf (chords, chords, "G Major");

    cpm().loadChordProgressionFromDataString (text, false);
    const auto withoutHash = snapshot();
    EXPECT_EQ (generator().hashCodeForChordsAndScale, 0);
    EXPECT_EQ (takeMessages(), juce::StringArray ({ ChordProgressionModel::updateMessage, ChordProgressionModel::availableMessage }));

    loadSomething();
    cpm().loadChordProgressionFromDataString (text, true);
    EXPECT_EQ (snapshot(), withoutHash);
    const auto hash = ChordProgressionModel::hashOfDataString (cpm().getChordProgressionDataString());
    EXPECT_GT (hash, 0);
    EXPECT_EQ (generator().hashCodeForChordsAndScale, hash);
    EXPECT_EQ (takeMessages(), juce::StringArray { ChordProgressionModel::transformedIsOkMessage });
}

TEST_F (ChordProgressionLoadingTest, AMidiFileThatCannotBeUsedSaysWhyAndChangesNothing)
{
    const auto noNotes = testmidi::Track().controller (7, 100, 0).controller (10, 64, 96);

    struct Case { const char* name; juce::MemoryBlock bytes; const char* message; };
    const Case cases[] = {
        { "text.mid", bytesOf ("this is no MIDI file"), "Couldn't load MIDI file!" },
        { "cut.mid", rawMidi (1, 2, 96, { oneNoteTrack() }), "Couldn't load MIDI file!" },
        { "smpte.mid", rawMidi (1, 1, 0xe728, { oneNoteTrack() }), "The MIDI file works with a time format that couldn't get recognized." },
        { "zero.mid", rawMidi (1, 1, 0, { oneNoteTrack() }), "The MIDI file's division is 0 ticks per quarter note." },
        { "empty.mid", rawMidi (1, 0, 96, {}), "The MIDI file doesn't contain any tracks." },
        { "silent.mid", testmidi::bytesOf ({ noNotes, noNotes }), "The MIDI file doesn't contain any notes." },
        // A chord in bar 1026 makes a progression no render can hold.
        { "long.mid", testmidi::bytesOf ({ testmidi::Track().note (60, 100, 0, 384).note (64, 100, 1025 * 384, 1026 * 384) }),
          "The MIDI file's chord progression is longer than 1024 bars of 4/4." },
        // Notes shorter than the chord grid all vanish when tidied.
        { "short.mid", testmidi::bytesOf ({ testmidi::Track().note (60, 100, 0, 10).note (64, 100, 2, 12) }),
          "The MIDI file doesn't contain any notes." },
    };

    plugin->editorHooks.editor = &editorView;

    for (const auto& c : cases)
    {
        loadSomething();
        const auto before = snapshot();
        const int boxes = interaction.boxes.size();

        cpm().loadChordProgressionFromMidiFile (writeMidi (c.name, c.bytes).getFullPathName());

        ASSERT_EQ (interaction.boxes.size(), boxes + 1) << c.name;
        const auto& box = *interaction.lastBox();
        EXPECT_EQ (box.title, "Error");
        EXPECT_EQ (box.message, c.message) << c.name;
        EXPECT_EQ (box.buttons, juce::StringArray { "OK" });
        EXPECT_EQ (box.owner, &editorView);
        EXPECT_EQ (snapshot(), before) << c.name;
        EXPECT_EQ (cpm().generator.lastAlgorithmName, "Pop");
        EXPECT_TRUE (takeMessages().isEmpty()) << c.name;
    }

    // A missing file or a folder: nothing at all.
    for (const auto& path : { home.getChildFile ("missing.mid").getFullPathName(), home.getFullPathName(), juce::String ("relative.mid"), juce::String() })
    {
        const auto before = snapshot();
        const int boxes = interaction.boxes.size();
        cpm().loadChordProgressionFromMidiFile (path);
        EXPECT_EQ (interaction.boxes.size(), boxes) << path;
        EXPECT_EQ (snapshot(), before) << path;
    }
}

// The longest progression is counted in ticks, not in bars of the file's first signature:
// a pickup bar in a short signature, then the piece in its own, loads as the piece alone.
TEST_F (ChordProgressionLoadingTest, APickupBarDoesNotShortenTheLongestProgression)
{
    struct Case
    {
        const char* description;
        int ticksPerQuarter;
        int pickupNumerator, pickupDenominator;   // the pickup bar: its signature gives the model's
        int numerator, denominator, bars;         // then this many bars of the piece's signature
        int lastBarQuarters;                       // and a shorter last bar of this many quarters (0: none)
        int end;                                   // where the tidied progression ends; 0: refused
    };

    const Case cases[] = {
        { "no pickup, 300 bars of 4/4", 96, 0, 0, 4, 4, 300, 0, 300 * 384 },
        { "a 1/4 pickup, 300 bars of 4/4", 96, 1, 4, 4, 4, 300, 0, 96 + 300 * 384 },
        { "a 1/8 pickup, 600 bars of 6/8", 480, 1, 8, 6, 8, 600, 0, 48 + 600 * 288 },
        // 96 + 1023 * 384 + 288 = 393216 ticks: 1024 bars of 4/4 exactly.
        { "a 1/4 pickup, up to the longest progression", 96, 1, 4, 4, 4, 1023, 3, 393216 },
        { "a 1/4 pickup, one quarter beyond it", 96, 1, 4, 4, 4, 1024, 0, 0 },
    };

    for (const auto& c : cases)
    {
        const double scale = c.ticksPerQuarter / 96.0;   // file ticks per model tick
        const int pickup = c.pickupNumerator > 0 ? 384 * c.pickupNumerator / c.pickupDenominator : 0;
        const int bar = 384 * c.numerator / c.denominator;
        testmidi::Track track;

        if (pickup > 0)
            track.timeSignature (c.pickupNumerator, c.pickupDenominator, 0).timeSignature (c.numerator, c.denominator, pickup * scale);
        else
            track.timeSignature (c.numerator, c.denominator, 0);

        // A chord with its bass in the pickup and in every bar, two chords in turn.
        auto chord = [&] (int index, int start, int end)
        {
            const std::vector<int> notes = index % 2 == 0 ? std::vector<int> { 36, 48, 52, 55 } : std::vector<int> { 43, 55, 59, 62 };

            for (int note : notes)
                track.note (note, 100, start * scale, end * scale);
        };

        int end = 0;

        if (pickup > 0)
            chord (1, 0, end = pickup);

        for (int b = 0; b < c.bars; ++b, end += bar)
            chord (b, end, end + bar);

        if (c.lastBarQuarters > 0)
            chord (c.bars, end, end + 96 * c.lastBarQuarters), end += 96 * c.lastBarQuarters;

        loadSomething();
        const auto before = snapshot();
        interaction.boxes.clear();
        cpm().loadChordProgressionFromMidiFile (writeMidi ("pickup.mid", testmidi::bytesOf ({ track }, c.ticksPerQuarter)).getFullPathName());
        const auto box = interaction.lastBox() != nullptr ? interaction.lastBox()->message : juce::String ("(no box)");

        if (c.end == 0)
        {
            EXPECT_EQ (box, "The MIDI file's chord progression is longer than 1024 bars of 4/4.") << c.description;
            EXPECT_EQ (snapshot(), before) << c.description;
            continue;
        }

        EXPECT_FALSE (box.contains ("longer than")) << c.description << ": " << box;
        std::set<double> chordStarts;
        for (const auto* holder : cpm().originalSequence)
            if (holder->message.isNoteOn())
                chordStarts.insert (holder->message.getTimeStamp());
        EXPECT_EQ ((int) chordStarts.size(), c.bars + (pickup > 0 ? 1 : 0) + (c.lastBarQuarters > 0 ? 1 : 0)) << c.description;
        EXPECT_EQ (cpm().originalSequence.getEndTime(), c.end) << c.description;
        EXPECT_TRUE (ChordProgressionModel::hasNoteOn (cpm().transformedSequence)) << c.description;
        EXPECT_EQ (cpm().numerator, pickup > 0 ? c.pickupNumerator : c.numerator) << c.description;
        EXPECT_EQ (cpm().denominator, pickup > 0 ? c.pickupDenominator : c.denominator) << c.description;
    }
}

// Notes of no length, and notes far beyond what a delta time reaches, as a file may hold
// them: a note of no length vanishes as a note shorter than the grid does, a progression
// that starts late loads as any late start, one longer than the longest is refused so.
TEST_F (ChordProgressionLoadingTest, NotesOfNoLengthAndFarTicksLoadAsTheirChords)
{
    struct Note { int pitch; juce::int64 start, end; };
    using Notes = std::vector<Note>;

    // The chords C and D one bar each from tick `at`.
    const auto twoChords = [] (juce::int64 at)
    {
        Notes notes;
        for (int pitch : { 60, 64, 67 })
            notes.push_back ({ pitch, at, at + 384 });
        for (int pitch : { 62, 65, 69 })
            notes.push_back ({ pitch, at + 384, at + 768 });
        return notes;
    };
    const auto with = [] (Notes notes, const Notes& more)
    {
        notes.insert (notes.end(), more.begin(), more.end());
        return notes;
    };

    // A track at 96 ticks per quarter: note-ons before note-offs of one tick, in the order
    // given; deltas longer than a file holds are bridged by markers.
    const auto fileOf = [] (const Notes& notes)
    {
        struct Event { juce::int64 tick; bool on; int pitch; };
        std::vector<Event> events;
        for (const auto& n : notes)
            events.push_back ({ n.start, true, n.pitch }), events.push_back ({ n.end, false, n.pitch });
        std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b)
                          { return a.tick != b.tick ? a.tick < b.tick : a.on && ! b.on; });

        rawmidi::TrackBody body;
        juce::int64 now = 0;
        for (const auto& e : events)
        {
            for (; e.tick - now > 0x0fffffff; now += 0x0fffffff)
                body.at (0x0fffffff, { 0xff, 0x06, 0x01, 'm' });

            body.at ((uint32_t) (e.tick - now), { (uint8_t) (e.on ? 0x90 : 0x80), (uint8_t) e.pitch, (uint8_t) (e.on ? 100 : 0) });
            now = e.tick;
        }

        return rawmidi::file (0, 96, { body.end() });
    };

    const juce::int64 far = 3 * (juce::int64) 0x0fffffff;   // past tick 2^29
    const char* const twoBars = "0-384 [60 64 67], 384-768 [62 65 69]";
    const char* const tooLong = "The MIDI file's chord progression is longer than 1024 bars of 4/4.";

    struct Case { const char* name; Notes notes; juce::String expected; };
    const Case cases[] = {
        { "no length before the first chord", with (Notes { { 60, 0, 0 } }, Notes { { 62, 384, 768 }, { 65, 384, 768 }, { 69, 384, 768 } }),
          "384-768 [62 65 69]" },
        { "no length within a chord", with (twoChords (0), { { 72, 192, 192 } }), twoBars },
        { "no length on a chord's start", with (twoChords (0), { { 72, 384, 384 } }), twoBars },
        { "no length where the same pitch ends", with (twoChords (0), { { 60, 384, 384 } }), twoBars },
        { "no length after the last chord", with (twoChords (0), { { 60, 768, 768 } }), twoBars },
        { "a pitch struck again where it ends", with (twoChords (0), { { 60, 384, 768 } }), "0-384 [60 64 67], 384-768 [62 65 69 60]" },
        { "a late start past tick 2^29", twoChords (far), twoBars },
        { "a late start and a chord of no length", with (twoChords (far), { { 72, far + 768, far + 768 } }), twoBars },
        { "chords 2^29 ticks apart", with (twoChords (0), twoChords (far)), tooLong },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        loadSomething();
        const auto before = snapshot();
        interaction.boxes.clear();
        cpm().loadChordProgressionFromMidiFile (writeMidi ("hostile.mid", fileOf (c.notes)).getFullPathName());

        if (c.expected == tooLong)
        {
            ASSERT_NE (interaction.lastBox(), nullptr);
            EXPECT_EQ (interaction.lastBox()->message, c.expected);
            EXPECT_EQ (snapshot(), before);
            continue;
        }

        EXPECT_TRUE (interaction.boxes.isEmpty()) << interaction.lastBox()->message;
        EXPECT_EQ (linesOf (cpm().originalSequence), c.expected);

        // A note of no length is tidied as one of a few ticks.
        auto shortNotes = c.notes;
        for (auto& n : shortNotes)
            n.end += n.end == n.start ? 10 : 0;

        cpm().loadChordProgressionFromMidiFile (writeMidi ("short.mid", fileOf (shortNotes)).getFullPathName());
        EXPECT_EQ (linesOf (cpm().originalSequence), c.expected);
    }
}

TEST_F (ChordProgressionLoadingTest, MidiTicksAreRescaledTo96PerQuarterByTruncation)
{
    // Two chords with their bass; the second starts at `second` in the file's ticks.
    struct Case { int ticksPerQuarter; int second; int end; juce::String expected; };
    const Case cases[] = {
        { 480, 960, 1920, "0-192 [48 60 64 67], 192-384 [50 62 65 69]" },
        { 480, 503, 1920, "0-96 [48 60 64 67], 96-384 [50 62 65 69]" },          // 100.6: 100, on the grid 96
        { 480, 119, 1920, "0-384 [50 62 65 69]" },                                 // 23.8: 23, which snaps to 0, not to 48
        { 48, 12, 192, "0-48 [48 60 64 67], 48-384 [50 62 65 69]" },               // under 96 per quarter: 24
        { 48, 10, 192, "0-384 [50 62 65 69]" },                                     // 20 snaps to 0
        { 96, 384, 768, "0-384 [48 60 64 67], 384-768 [50 62 65 69]" },
    };

    for (const auto& c : cases)
    {
        testmidi::Track track;
        for (int note : { 48, 60, 64, 67 })
            track.note (note, 100, 0, c.second);
        for (int note : { 50, 62, 65, 69 })
            track.note (note, 90, c.second, c.end);

        const auto file = writeMidi ("rescale.mid", testmidi::bytesOf ({ track }, c.ticksPerQuarter));
        cpm().loadChordProgressionFromMidiFile (file.getFullPathName());

        EXPECT_EQ (linesOf (cpm().originalSequence), c.expected) << c.ticksPerQuarter << " " << c.second;
        EXPECT_TRUE (cpm().chordProgressionAvailable);
    }

    EXPECT_TRUE (interaction.boxes.isEmpty());
}

TEST_F (ChordProgressionLoadingTest, TheFirstTrackWithNotesIsTheProgressionAndTheTempoTrackGivesTheSignature)
{
    const auto tempo = testmidi::Track().meta (juce::MidiMessage::tempoMetaEvent (500000)).timeSignature (3, 4);
    testmidi::Track chords;
    for (int note : { 36, 48, 52, 55 })
        chords.note (note, 100, 0, 288);
    for (int note : { 43, 55, 59, 62 })
        chords.note (note, 100, 288, 576);
    testmidi::Track later;
    later.note (90, 100, 0, 96);

    loadSomething();
    cpm().loadChordProgressionFromMidiFile (writeMidi ("tempo.mid", testmidi::bytesOf ({ tempo, chords, later })).getFullPathName());

    EXPECT_EQ (cpm().numerator, 3);
    EXPECT_EQ (cpm().denominator, 4);
    EXPECT_EQ (linesOf (cpm().originalSequence), "0-288 [36 48 52 55], 288-576 [43 55 59 62]");
    ASSERT_EQ (cpm().originalMidiFile.getNumTracks(), 1);
    EXPECT_EQ (cpm().originalMidiFile.getTimeFormat(), 96);
    EXPECT_EQ (linesOf (cpm().transformedSequence), "0-288 [36 48 52 55], 288-576 [43 55 59 62]");
    EXPECT_TRUE (cpm().chordProgressionAvailable);
    EXPECT_EQ (cpm().generator.lastAlgorithmName, "");
    EXPECT_EQ (takeMessages(), juce::StringArray ({ ChordProgressionModel::updateMessage, ChordProgressionModel::availableMessage }));
}

TEST_F (ChordProgressionLoadingTest, AFileSignatureThatMakesNoBarCountsAs44)
{
    struct Case { int numerator, denominator; int expectedNumerator, expectedDenominator; };
    const Case cases[] = {
        { 0, 4, 4, 4 }, { 33, 4, 4, 4 }, { 5, 64, 4, 4 }, { 7, 8, 7, 8 }, { 2, 1, 2, 1 },
    };

    for (const auto& c : cases)
    {
        testmidi::Track track;
        track.timeSignature (c.numerator, c.denominator);
        for (int note : { 36, 48, 52, 55 })
            track.note (note, 100, 0, 96);

        cpm().numerator = 6;
        cpm().loadChordProgressionFromMidiFile (writeMidi ("signature.mid", testmidi::bytesOf ({ track })).getFullPathName());

        EXPECT_EQ (cpm().numerator, c.expectedNumerator) << c.numerator << "/" << c.denominator;
        EXPECT_EQ (cpm().denominator, c.expectedDenominator) << c.numerator << "/" << c.denominator;
        EXPECT_EQ (cpm().originalSequence.getNumEvents(), 8);
    }
}

TEST_F (ChordProgressionLoadingTest, ASilentNoteOnInTheFileEndsItsNote)
{
    // 60 ends with a note-on of velocity 0; were it still sounding, the second chord would take it in.
    testmidi::Track track;
    for (int note : { 48, 64, 67 })
        track.note (note, 100, 0, 384);
    track.meta (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (0));
    track.meta (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0).withTimeStamp (384));
    for (int note : { 50, 62, 65, 69 })
        track.note (note, 100, 384, 768);

    cpm().loadChordProgressionFromMidiFile (writeMidi ("silent-off.mid", testmidi::bytesOf ({ track })).getFullPathName());

    EXPECT_EQ (linesOf (cpm().originalSequence), "0-384 [60 48 64 67], 384-768 [50 62 65 69]");
}

TEST_F (ChordProgressionLoadingTest, TheTestProgressionHoldsOrStrikesAgainTheSecondChordsMiddleNotes)
{
    struct Case { bool hold; int noteOns; juce::String third; };
    const Case cases[] = { { true, 14, "672-1056 [57 60 41 53]" }, { false, 16, "672-1056 [41 53 57 60]" } };

    for (const auto& c : cases)
    {
        const auto raw = ChordProgressionModel::getTestChordProgression (c.hold);
        int noteOns = 0;
        for (auto* h : raw)
            noteOns += h->message.isNoteOn() ? 1 : 0;
        EXPECT_EQ (noteOns, c.noteOns);
        EXPECT_EQ (raw.getEndTime(), 1535.0);

        loadSomething();
        cpm().numerator = 3;
        cpm().loadTestChordProgression (c.hold);

        // From tick 96: the offset moves everything a quarter earlier, and the last chord
        // still ends on a whole bar.
        EXPECT_EQ (linesOf (cpm().originalSequence),
                   "0-288 [36 48 52 55], 288-672 [45 57 60 64], " + c.third + ", 1056-1536 [43 55 59 62]") << c.hold;
        EXPECT_EQ (linesOf (cpm().transformedSequence), linesOf (cpm().originalSequence));
        ASSERT_EQ (cpm().transformedMidiFile.getNumTracks(), 1);
        EXPECT_EQ (cpm().transformedMidiFile.getTimeFormat(), 96);
        EXPECT_EQ (cpm().numerator, 4);
        EXPECT_TRUE (cpm().appliedChanges.isEmpty());
        EXPECT_TRUE (cpm().chordProgressionAvailable);
        EXPECT_EQ (takeMessages(), juce::StringArray ({ ChordProgressionModel::updateMessage, ChordProgressionModel::availableMessage }));
    }
}

TEST_F (ChordProgressionLoadingTest, TheFileDialogLoadsTheChosenFile)
{
    const auto chords = blockChords ({ { 45, 57, 60, 64 }, { 41, 53, 57, 60 } });
    const auto text = textOf (chords, chords);

    // A batch-converter file: the same progression on both sides.
    const auto work = home.getChildFile ("convert");
    const auto source = chordfiles::writeFourChords (work.getChildFile ("C Test.mid"));
    ASSERT_TRUE (MidiChordProgressionsConverter::convertFile (source, work.getChildFile ("out")).wasOk());
    juce::File converted;
    for (const auto& entry : juce::RangedDirectoryIterator (work.getChildFile ("out"), true, "*.cps"))
        converted = entry.getFile();
    ASSERT_TRUE (converted.existsAsFile());

    struct Case
    {
        const char* name;
        std::function<void()> answer;
        bool loads;
        bool algorithmNameEmptied;
    };

    const Case cases[] = {
        { "cancelled", [&] { interaction.cancelChooser(); }, false, false },
        { "vanished", [&] { interaction.chooseFile (home.getChildFile ("gone.cps")); }, false, false },
        { "a folder", [&] { interaction.chooseFile (home); }, false, false },
        { "bare text", [&] { interaction.chooseFile (writeFile ("bare.cps", text)); }, true, true },
        { "blanks around", [&] { interaction.chooseFile (writeFile ("blanks.cps", "\r\n\n  " + text + " \r\n\t\n")); }, true, true },
        { "one part", [&] { interaction.chooseFile (writeFile ("one.cps", text.upToFirstOccurrenceOf ("^", false, false))); }, false, true },
        { "empty file", [&] { interaction.chooseFile (writeFile ("empty.cps", "")); }, false, true },
        { "converter", [&] { interaction.chooseFile (converted); }, true, true },
    };

    plugin->editorHooks.mainContentComponent = &mainContent;

    for (const auto& c : cases)
    {
        loadSomething();
        const auto before = snapshot();
        c.answer();

        cpm().loadChordProgressionFromDirectoryWithFileDialog (home.getFullPathName());
        const auto messages = takeMessages();

        EXPECT_EQ (snapshot() != before, c.loads) << c.name;
        EXPECT_EQ (cpm().generator.lastAlgorithmName.isEmpty(), c.algorithmNameEmptied) << c.name;
        EXPECT_EQ (messages.size(), c.loads ? 2 : 0) << c.name;
        if (c.loads && juce::String (c.name) != "converter")
            EXPECT_EQ (linesOf (cpm().originalSequence), "0-384 [45 57 60 64], 384-768 [41 53 57 60]") << c.name;
    }

    // The converter's file holds its progression on both sides.
    EXPECT_FALSE (cpm().originalSequence.getNumEvents() == 0);
    EXPECT_EQ (linesOf (cpm().transformedSequence), linesOf (cpm().originalSequence));

    const auto& request = interaction.choosers.getLast().request;
    EXPECT_EQ (request.parent, &mainContent);
    EXPECT_EQ (request.title, "Choose a chord progression...");
    EXPECT_EQ (request.filePatterns, "*.cps");
    EXPECT_EQ (request.initialFileOrDirectory, home);
    EXPECT_TRUE ((request.flags & juce::FileBrowserComponent::openMode) != 0);
    EXPECT_TRUE ((request.flags & juce::FileBrowserComponent::canSelectFiles) != 0);
    EXPECT_TRUE ((request.flags & juce::FileBrowserComponent::canSelectMultipleItems) == 0);
}

TEST_F (ChordProgressionLoadingTest, ANewDialogReplacesTheOpenOneAndAMissingFolderStartsNowhere)
{
    const auto first = writeFile ("first.cps", textOf (blockChords ({ { 36, 48, 52, 55 } }), blockChords ({ { 36, 48, 52, 55 } })));
    const auto second = writeFile ("second.cps", textOf (blockChords ({ { 38, 50, 53, 57 } }), blockChords ({ { 38, 50, 53, 57 } })));
    interaction.chooseFile (first);
    interaction.chooseFile (second);

    cpm().loadChordProgressionFromDirectoryWithFileDialog (home.getChildFile ("no such folder").getFullPathName());
    cpm().loadChordProgressionFromDirectoryWithFileDialog ("");
    takeMessages();

    EXPECT_EQ (linesOf (cpm().originalSequence), "0-384 [38 50 53 57]");
    ASSERT_EQ (interaction.choosers.size(), 2);
    for (const auto& chooser : interaction.choosers)
        EXPECT_EQ (chooser.request.initialFileOrDirectory, juce::File());
}

TEST_F (ChordProgressionLoadingTest, TheEditReferenceIsTheDataStringOrEmpty)
{
    cpm().loadTestChordProgression (false);

    cpm().calculateChordProgressionReferenceStringForEdit (false);
    EXPECT_EQ (cpm().referenceStringForEdit, cpm().getChordProgressionDataString());   // unchanged chords

    cpm().calculateChordProgressionReferenceStringForEdit (true);
    EXPECT_TRUE (cpm().referenceStringForEdit.isEmpty());
    EXPECT_NE (cpm().referenceStringForEdit, cpm().getChordProgressionDataString());    // counts as changed
}

TEST_F (ChordProgressionLoadingTest, ChordsOutsideTheLongestProgressionAreRefusedFromEverySource)
{
    // One chord of a bar at the tick, as both parts of a text.
    const auto textAt = [] (double tick)
    {
        juce::MidiMessageSequence s;

        for (int note : { 45, 57, 60, 64 })
            ChordProgressionModel::addNote (s, note, tick, tick + 384);

        return textOf (s, s);
    };

    struct Source
    {
        const char* name;
        std::function<void (const juce::String&)> load;
    };

    const Source sources[] = {
        { ".cps file", [&] (const juce::String& text) { cpm().chordFileChosen (writeFile ("chords.cps", text).getFullPathName()); } },
        { "\"cps1\" data string", [&] (const juce::String& text)
          {
              const auto dataString = LoadSaveDataStrings::convertStringToDatastring (text, "cps1").removeCharacters (" ");
              cpm().loadChordProgressionFromDataString (LoadSaveDataStrings::convertDatastringToString (dataString), false);
          } },
        { "confirmed text", [&] (const juce::String& text) { cpm().loadChordProgressionFromDataString (text, true); } },
        { "state", [&] (const juce::String& text)
          {
              juce::XmlElement state ("Generator");
              auto* progression = state.createNewChildElement ("chordProgression");
              progression->setAttribute ("originalMidiFile", text.upToFirstOccurrenceOf ("^", false, false));
              progression->setAttribute ("midiFile", text.fromFirstOccurrenceOf ("^", false, false));
              generator().setModelFromXml (state);
          } },
    };

    const double lastBar = (ChordProgressionModel::maxBars - 1) * 384.0;
    const struct { double tick; bool taken; } positions[] = {
        { 0, true }, { lastBar, true },              // the last bar ends on the longest progression's end
        { -100000, false }, { -1, false },
        { lastBar + 1, false }, { lastBar + 384, false }, { 1.0e9, false },
    };

    for (const auto& source : sources)
        for (const auto& position : positions)
        {
            loadSomething();
            const auto before = snapshot();
            source.load (textAt (position.tick));
            EXPECT_TRUE (testenv::deliverPostedMessages());

            const auto label = juce::String (source.name) + " at " + juce::String (position.tick);
            const bool hasChord = ChordProgressionModel::hasNoteOn (cpm().transformedSequence)
                               && cpm().transformedSequence.getStartTime() == position.tick;
            EXPECT_EQ (hasChord, position.taken) << label;

            if (position.taken)
                continue;

            // A refused text changes nothing; a restored state holds no progression.
            if (juce::String (source.name) == "state")
                EXPECT_EQ (cpm().originalSequence.getNumEvents() + cpm().transformedSequence.getNumEvents(), 0) << label;
            else
                EXPECT_EQ (snapshot(), before) << label;
        }
}

TEST_F (ChordProgressionLoadingTest, ASignatureWithoutBarsNeverReachesTheModelOnAnyPath)
{
    juce::MidiMessageSequence chords;
    for (int note : { 45, 57, 60, 64 })
        ChordProgressionModel::addNote (chords, note, 0, 383);

    struct Source
    {
        const char* name;
        std::function<void (int numerator)> load;
    };

    const Source sources[] = {
        { ".cps file", [&] (int n) { cpm().chordFileChosen (writeFile ("chords.cps", textOf (chords, chords, "A Minor", n)).getFullPathName()); } },
        { "\"cps1\" data string", [&] (int n)
          {
              const auto dataString = LoadSaveDataStrings::convertStringToDatastring (textOf (chords, chords, "A Minor", n), "cps1").removeCharacters (" ");
              cpm().loadChordProgressionFromDataString (LoadSaveDataStrings::convertDatastringToString (dataString), false);
          } },
        { "state", [&] (int n)
          {
              const auto text = textOf (chords, chords, "A Minor", n);
              juce::XmlElement state ("Generator");
              auto* progression = state.createNewChildElement ("chordProgression");
              progression->setAttribute ("originalMidiFile", text.upToFirstOccurrenceOf ("^", false, false));
              progression->setAttribute ("midiFile", text.fromFirstOccurrenceOf ("^", false, false));
              generator().setModelFromXml (state);
          } },
        { "MIDI file", [&] (int n)
          {
              juce::MidiMessageSequence track = chords;
              track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (juce::jlimit (0, 255, n), 4), 0);
              juce::MidiFile file;
              file.setTicksPerQuarterNote (96);
              file.addTrack (track);
              juce::MemoryOutputStream out;
              file.writeTo (out);
              cpm().loadChordProgressionFromMidiFile (writeMidi ("signature.mid", out.getMemoryBlock()).getFullPathName());
          } },
        { "edit", [&] (int n)
          {
              cpm().numerator = n;   // set from outside, then an edit commits
              cpm().commitChordEdit (chords);
          } },
    };

    for (const auto& source : sources)
        for (const int n : { 0, -3, 33, 100000 })
        {
            loadSomething();
            source.load (n);
            EXPECT_TRUE (testenv::deliverPostedMessages());

            const auto label = juce::String (source.name) + " with " + juce::String (n);
            EXPECT_TRUE (ChordProgressionModel::isValidTimeSignature (cpm().numerator, cpm().denominator))
                << label << ": " << cpm().numerator << "/" << cpm().denominator;
            EXPECT_TRUE (ChordProgressionModel::hasNoteOn (cpm().transformedSequence)) << label;
        }
}
