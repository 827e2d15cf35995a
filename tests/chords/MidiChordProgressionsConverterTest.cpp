/*
 * Tests MidiChordProgressionsConverter: reading the key and description from a source file's name,
 * and turning one MIDI source into a .mid file under "MIDI" and a .cps file under "Quorvels" for
 * each of the 12 keys, 4 or 8 bars, and plain or groove timing. The helpers rebuild the expected
 * output paths from the key index and read the written files back, so timing, pitches, seeded
 * velocities and the .cps text can be compared with each other. Further tests cover sources at
 * other tick rates, refused inputs that must write nothing, output folders that are not empty, and
 * failed writes, after which everything the conversion made is taken back.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <algorithm>
#include <functional>

#include "chords/ChordFileFixture.h"
#include "chords/MidiChordProgressionsConverter.h"
#include "storage/MidiDataModel.h"
#include "support/FileSizeLimit.h"
#include "support/FolderContents.h"
#include "support/HostRunner.h"

using namespace chordfiles;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace
{
using Converter = MidiChordProgressionsConverter;

// Sharp names only, indexed by semitone above C.
const char* const keyNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// The relative minor lies 9 semitones up: k = 0 gives "C Major or A Minor" and k = 3 gives "D#
// Major or C Minor".
juce::String keyFolder (int k)
{
    return juce::String (keyNames[k]) + " Major or " + keyNames[(k + 9) % 12] + " Minor";
}

// "Test C or Am 4bars groove" and the like.
juce::String baseName (const juce::String& description, int k, int bars, bool groove, bool minor)
{
    // For example ("Test", 0, 4, false, false) gives "Test C or Am 4bars"; a minor source adds "
    // (Minor preferred)" at the end.
    return description + " " + keyNames[k] + " or " + keyNames[(k + 9) % 12] + "m " + juce::String (bars) + "bars"
           + (groove ? " groove" : "") + (minor ? " (Minor preferred)" : "");
}

juce::File midiOut (const juce::File& out, const juce::String& base, int k)
{
    return out.getChildFile ("MIDI").getChildFile (keyFolder (k)).getChildFile (base + ".mid");
}

juce::File progressionOut (const juce::File& out, const juce::String& base, int k)
{
    return out.getChildFile ("Quorvels").getChildFile (keyFolder (k)).getChildFile (base + ".cps");
}

// Relative paths of files only, folders left out, sorted case-sensitively, so two output trees
// compare as plain lists.
juce::StringArray filesBelow (const juce::File& root)
{
    juce::StringArray paths;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles))
        paths.add (entry.getFile().getRelativePathFrom (root));
    paths.sort (false);
    return paths;
}

std::vector<int> shifted (std::vector<int> pitches, int semitones)
{
    for (auto& p : pitches)
        p += semitones;
    return pitches;
}

// Chords joined in order, matching the order of the note-ons in a written file.
std::vector<int> flat (const std::vector<std::vector<int>>& chords)
{
    std::vector<int> all;
    for (const auto& chord : chords)
        all.insert (all.end(), chord.begin(), chord.end());
    return all;
}

// The progression text of a ".cps" file, read back half by half.
struct WrittenProgression
{
    juce::String text;
    // The file's text split at "^"; the tests expect two halves.
    juce::StringArray halves;
    int root = -1, scaleNumber = -1;
    double bpm = 0;
    juce::String data;     // the "data:" part
};

// Only the first half is parsed by MidiDataModel for root, scale number and tempo; the second is
// compared as text.
WrittenProgression readProgression (const juce::File& file)
{
    WrittenProgression p;
    p.text = file.loadFileAsString();
    p.halves = juce::StringArray::fromTokens (p.text, "^", "");
    MidiDataModel model;
    model.setFromString (p.halves[0]);
    p.root = model.scale.rootNote;
    p.scaleNumber = model.scale.scaleNumber;
    p.bpm = model.bpm;
    p.data = p.halves[0].fromFirstOccurrenceOf ("data:", false, false);
    return p;
}

// The note events of a MIDI file in the ".cps" data form, to compare both outputs.
juce::String dataTextOf (const WrittenMidi& midi)
{
    // Note-ons and note-offs as the file orders them, through the text model itself.
    MidiDataModel model;
    // Note-ons are added before note-offs, then the model's own getString gives the data text, so
    // both sides come out in the same form.
    for (const auto& on : midi.ons)
        model.sequence.addEvent (juce::MidiMessage::noteOn (1, on.pitch, (juce::uint8) on.velocity).withTimeStamp (on.tick));
    for (const auto& off : midi.offs)
        model.sequence.addEvent (juce::MidiMessage::noteOff (1, off.pitch, (juce::uint8) 0).withTimeStamp (off.tick));
    return model.getString().fromFirstOccurrenceOf ("data:", false, false);
}
}

//==============================================================================
TEST (MidiChordProgressionsConverter, ReadsTheKeyAndTheDescriptionFromTheName)
{
    // shift is the move from the named key to C major or A minor; the rows always take it
    // downwards, from 0 to -11: Eb major is -3, F# minor reaches A minor by -9 and B major by -11.
    struct Row
    {
        const char* fileName;
        const char* keyToken;
        const char* description;
        bool minor;
        int keyIndex, shift;
    };

    // The key token runs to the first blank and keeps a trailing "-2" or "7"; a lower-case "m" in
    // it makes the source minor.
    const Row rows[] = {
        { "Am Sad Piano 2.mid", "Am", "Sad Piano 2", true, 9, 0 },
        { "Eb Pop.mid", "Eb", "Pop", false, 3, -3 },
        { "F#m-2 Drive.mid", "F#m-2", "Drive", true, 6, -9 },
        { "C C-Song.mid", "C", "-Song", false, 0, 0 },
        { "Bbm Night Drive.mid", "Bbm", "Night Drive", true, 10, -1 },
        { "B Last.mid", "B", "Last", false, 11, -11 },
        { "Dm7 Cool.mid", "Dm7", "Cool", true, 2, -5 },
        { "G#.Gold.mid", "G#", ".Gold", false, 8, -8 },    // no blank: the first item before a "."
        { "Gb Slow Jam", "Gb", "Slow Jam", false, 6, -6 },  // the name's only "." is absent: no extension
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.fileName);
        // Only the name is read; no file need exist.
        const auto name = Converter::readSourceName (row.fileName);

        // An empty failure text marks a name that was read.
        EXPECT_EQ (name.failure, juce::String());
        EXPECT_EQ (name.keyToken, juce::String (row.keyToken));
        EXPECT_EQ (name.description, juce::String (row.description));
        EXPECT_EQ (name.minor, row.minor);
        EXPECT_EQ (name.keyIndex, row.keyIndex);
        EXPECT_EQ (name.shiftToC, row.shift);
    }
}

TEST (MidiChordProgressionsConverter, RefusesNamesWithoutAUsableKeyOrDescription)
{
    struct Row
    {
        const char* fileName;
        const char* reason;
    };

    // Each row's reason is matched as a substring of the failure text; "maj" is refused, since its
    // "m" would read as minor.
    const Row rows[] = {
        { "Cm.mid", "no description" },
        { "Progression.mid", "no description" },
        { "NoBlankNoDot", "neither a blank nor" },
        { " Leading blank.mid", "does not begin with a key" },
        { "Gmaj7 Soul.mid", "\"maj\"" },            // the "m" of "maj" would make it minor
        { "Cmaj Pop.mid", "\"maj\"" },
        { "H Pop.mid", "\"H\" names no pitch" },
        { "E# Song.mid", "\"E#\" names no pitch" },
        { "CM Song.mid", "\"CM\" names no pitch" },
        { "Intro Song.mid", "\"Intro\" names no pitch" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.fileName);
        EXPECT_THAT (Converter::readSourceName (row.fileName).failure.toStdString(), HasSubstr (row.reason));
    }
}

//==============================================================================
// "C Test.mid": C, Am, F and G, one bar each.
TEST (MidiChordProgressionsConverter, TheFourChordExampleKeepsItsTimingAndDrawsTheStatedVelocities)
{
    // Every conversion in these tests goes to a fresh work folder with its own "out".
    const auto work = hosttest::workFolder();
    const auto out = work.getChildFile ("out");
    const auto result = Converter::convertFile (writeFourChords (work.getChildFile ("C Test.mid")), out);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    // The draws as stated: seed 42, one draw thrown away; per variation and half, a groove
    // draw for each chord that may move, then one velocity draw per note.
    juce::Random random (42);
    // One draw is thrown away after seeding, as the converter is expected to do.
    random.nextInt();
    // The Random is captured by reference, so each call goes on from the draws of the last; the
    // variants below must therefore be read in the order the converter draws them.
    const auto velocities = [&random] (bool groove, std::vector<int>* grooveDraws)
    {
        std::vector<int> drawn;
        // Each half holds two chords of three notes, six velocities in all; a groove half draws
        // once before its velocities.
        for (int half = 0; half < 2; ++half)
        {
            if (groove)
                grooveDraws->push_back (random.nextInt());
            for (int note = 0; note < 6; ++note)
                drawn.push_back (95 + random.nextInt (10));
        }
        return drawn;
    };

    struct Variant
    {
        int bars;
        bool groove;
        std::vector<int> chordStarts, chordEnds;
    };

    // Each chord ends one tick before the next one starts; 8 bars double every length. With
    // groove, the 4-bar second chord starts a beat (96 ticks) early and the fourth half a beat (48
    // ticks) early.
    const Variant variants[] = {
        { 4, false, { 0, 384, 768, 1152 }, { 383, 767, 1151, 1535 } },
        { 4, true, { 0, 288, 768, 1104 }, { 287, 767, 1103, 1535 } },
        { 8, false, { 0, 768, 1536, 2304 }, { 767, 1535, 2303, 3071 } },
        { 8, true, { 0, 720, 1536, 2256 }, { 719, 1535, 2255, 3071 } },
    };

    for (const auto& v : variants)
    {
        const auto base = baseName ("Test", 0, v.bars, v.groove, false);
        SCOPED_TRACE (base);
        const auto midi = readWritten (midiOut (out, base, 0));
        ASSERT_TRUE (midi.readOk);

        std::vector<int> ons, offs;
        for (size_t chord = 0; chord < 4; ++chord)
            for (int note = 0; note < 3; ++note)
                ons.push_back (v.chordStarts[chord]), offs.push_back (v.chordEnds[chord]);

        EXPECT_THAT (midi.onTicks(), ElementsAreArray (ons));
        EXPECT_THAT (midi.offTicks(), ElementsAreArray (offs));
        EXPECT_THAT (midi.pitches(), ElementsAreArray (flat (fourChords)));

        std::vector<int> grooveDraws;
        EXPECT_THAT (midi.velocities(), ElementsAreArray (velocities (v.groove, &grooveDraws)));

        if (v.bars == 4 && ! v.groove)
            EXPECT_THAT (midi.velocities(), ElementsAreArray ({ 102, 104, 100, 99, 100, 97, 102, 104, 99, 104, 95, 101 }));

        if (v.bars == 4 && v.groove)
        {
            ASSERT_EQ (grooveDraws.size(), 2u);
            // The low bit of a groove draw picks how far its chord moves: odd for a beat, even for
            // half a beat.
            EXPECT_NE (grooveDraws[0] & 1, 0) << "the second chord moves a beat";
            EXPECT_EQ (grooveDraws[1] & 1, 0) << "the fourth chord moves half a beat";
        }
    }
}

// 12 keys times 2 bar counts times plain or groove give 48 names, each written as .mid and as
// .cps: 96 files.
TEST (MidiChordProgressionsConverter, AFourChordFileGivesFortyEightMidiAndFortyEightProgressionFiles)
{
    const auto work = hosttest::workFolder();
    const auto out = work.getChildFile ("out");
    const auto result = Converter::convertFile (writeFourChords (work.getChildFile ("C Test.mid")), out);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    juce::StringArray expected;
    for (int k = 0; k < 12; ++k)
        for (int bars : { 4, 8 })
            for (bool groove : { false, true })
            {
                const auto base = baseName ("Test", k, bars, groove, false);
                expected.add (midiOut (out, base, k).getRelativePathFrom (out));
                expected.add (progressionOut (out, base, k).getRelativePathFrom (out));
            }
    expected.sort (false);

    const auto written = filesBelow (out);
    EXPECT_EQ (written.size(), 96);
    EXPECT_EQ (written, expected);
    EXPECT_TRUE (written.contains ("MIDI/C Major or A Minor/Test C or Am 4bars.mid"));
    EXPECT_TRUE (written.contains ("MIDI/B Major or G# Minor/Test B or G#m 8bars groove.mid"));
    EXPECT_TRUE (written.contains ("Quorvels/F# Major or D# Minor/Test F# or D#m 8bars.cps"));

    for (int bars : { 4, 8 })
        for (bool groove : { false, true })
        {
            const auto base0 = baseName ("Test", 0, bars, groove, false);
            // Each bar count and groove setting in C is the reference that the other keys are
            // compared against.
            const auto inC = readWritten (midiOut (out, base0, 0));

            for (int k = 0; k < 12; ++k)
            {
                const auto base = baseName ("Test", k, bars, groove, false);
                SCOPED_TRACE (base);
                const auto midi = readWritten (midiOut (out, base, k));
                ASSERT_TRUE (midi.readOk);
                // One track named after the file, 96 ticks per quarter and no events besides
                // notes.
                EXPECT_EQ (midi.fileType, 1);
                EXPECT_EQ (midi.timeFormat, 96);
                EXPECT_EQ (midi.tracks, 1);
                EXPECT_EQ (midi.trackNames, juce::StringArray (base));
                EXPECT_EQ (midi.otherEvents, 0);
                // Other keys are the C output moved by k semitones with the same timing and
                // velocities, so the draws do not depend on the key.
                EXPECT_THAT (midi.pitches(), ElementsAreArray (shifted (inC.pitches(), k)));
                EXPECT_THAT (midi.onTicks(), ElementsAreArray (inC.onTicks()));
                EXPECT_THAT (midi.velocities(), ElementsAreArray (inC.velocities()));

                const auto progression = readProgression (progressionOut (out, base, k));
                ASSERT_EQ (progression.halves.size(), 2);
                // The two halves of a .cps file must be the same text.
                EXPECT_EQ (progression.halves[0], progression.halves[1]);
                EXPECT_EQ (progression.text, progression.text.trim());
                // The header fixes 120 bpm, 4/4 and 96 ticks per quarter.
                EXPECT_TRUE (progression.halves[0].startsWith ("bpm:120;mt:4;mb:4;tpq:96;")) << progression.halves[0];
                EXPECT_EQ (progression.root, k);
                // Scale number 0 marks a major source.
                EXPECT_EQ (progression.scaleNumber, 0);
                // The .cps data must describe the very notes of the matching .mid file.
                EXPECT_EQ (progression.data, dataTextOf (midi));
            }
        }
}

// The key token decides how far the source moves to reach C major or A minor.
TEST (MidiChordProgressionsConverter, MovesEverySourceToCMajorOrAMinorAndNamesItsMode)
{
    struct Row
    {
        const char* fileName;
        const char* description;
        bool minor;
        int shift;
    };

    const Row rows[] = {
        { "Am Sad Piano 2.mid", "Sad Piano 2", true, 0 },
        { "Eb Pop.mid", "Pop", false, -3 },
        { "F#m-2 Drive.mid", "Drive", true, -9 },
        { "Bbm Night.mid", "Night", true, -1 },
        { "C C-Song.mid", "-Song", false, 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.fileName);
        const auto work = hosttest::workFolder();
        const auto out = work.getChildFile ("out");
        // writeFourChords writes the same notes whatever the name, so only the key token decides
        // how the outputs are moved.
        const auto result = Converter::convertFile (writeFourChords (work.getChildFile (row.fileName)), out);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        for (int k : { 0, 2 })
        {
            const auto base = baseName (row.description, k, 4, false, row.minor);
            SCOPED_TRACE (base);
            // For example "Eb Pop" in key 2 is moved by -3 + 2 = -1.
            EXPECT_THAT (readWritten (midiOut (out, base, k)).pitches(), ElementsAreArray (shifted (flat (fourChords), row.shift + k)));

            const auto progression = readProgression (progressionOut (out, base, k));
            // A minor source is rooted on the relative minor: key 2 gives root 11 and scale number
            // 1.
            EXPECT_EQ (progression.root, row.minor ? (k + 9) % 12 : k);
            EXPECT_EQ (progression.scaleNumber, row.minor ? 1 : 0);
        }
    }
}

//==============================================================================
// Sources whose notes need reading with care: the note-ons at C of each 4-bar "original".
TEST (MidiChordProgressionsConverter, ReadsTheFirstSoundingTrackAtNinetySixTicksPerQuarter)
{
    // A track with a tempo and a time signature but no note.
    testmidi::Track tempoOnly;
    tempoOnly.meta (juce::MidiMessage::tempoMetaEvent (500000)).timeSignature (4, 4);

    // A sounding track placed third, which must be ignored.
    const auto late = progression ({ { 40 }, { 41 } }, { 0, 768 }, 1536);

    struct Row
    {
        const char* what;
        juce::Array<testmidi::Track> tracks;
        int ticksPerQuarter;
        std::vector<int> ons, pitches;
    };

    // At 480 ticks per quarter ticks are divided by 5 and cut: 1924 gives 384 and 3841 gives 768;
    // 5 gives tick 1 and a second chord, 4 gives 0 and the same chord.
    const Row rows[] = {
        { "a tempo track first, the second track sounds, the third is ignored",
          { tempoOnly, progression ({ { 60, 64 }, { 62, 65 } }, { 0, 768 }, 1536), late }, 96,
          { 0, 0, 768, 768 }, { 60, 64, 62, 65 } },
        { "480 ticks per quarter: divided by 5, cut to a whole tick",
          { progression ({ { 60 }, { 62 }, { 64 }, { 65 } }, { 0, 1924, 3841, 5760 }, 7680) }, 480,
          { 0, 384, 768, 1152 }, { 60, 62, 64, 65 } },
        { "note-ons one tick apart after the division form two chords",
          { progression ({ { 60 }, { 64 }, { 67 } }, { 0, 5, 3840 }, 7680) }, 480,
          { 0, 1, 768 }, { 60, 64, 67 } },
        { "note-ons within one tick after the division form one chord",
          { progression ({ { 60 }, { 64 }, { 67 } }, { 0, 4, 3840 }, 7680) }, 480,
          { 0, 0, 768 }, { 60, 64, 67 } },
        { "all chords in the first half leave the second half silent",
          { progression ({ { 60 }, { 62 } }, { 0, 384 }, 1536) }, 96,
          { 0, 384 }, { 60, 62 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto work = hosttest::workFolder();
        const auto out = work.getChildFile ("out");
        const auto result = Converter::convertFile (testmidi::write (work.getChildFile ("C Read.mid"), row.tracks, row.ticksPerQuarter), out);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        // Only the plain 4-bar output in C is checked for note-ons and pitches.
        const auto four = readWritten (midiOut (out, baseName ("Read", 0, 4, false, false), 0));
        EXPECT_THAT (four.onTicks(), ElementsAreArray (row.ons));
        EXPECT_THAT (four.pitches(), ElementsAreArray (row.pitches));

        // Whatever the first half holds ends before the second half begins.
        if (row.ons.back() < 768)
            for (int bars : { 4, 8 })
                for (bool groove : { false, true })
                {
                    const auto midi = readWritten (midiOut (out, baseName ("Read", 0, bars, groove, false), 0));
                    for (int tick : midi.offTicks())
                        EXPECT_LT (tick, bars * 384 / 2);
                }
    }
}

TEST (MidiChordProgressionsConverter, ChordsSqueezedOntoOneTickStillEndEveryNote)
{
    // 64 bars with two chords one tick apart: both land on tick 0 of the shorter variants.
    const auto work = hosttest::workFolder();
    const auto out = work.getChildFile ("out");
    // Two chords one tick apart, a third at tick 12288, all ending at 24576.
    const auto source = progression ({ { 60, 64 }, { 62, 65 }, { 67 } }, { 0, 1, 12288 }, 24576);
    const auto result = Converter::convertFile (testmidi::write (work.getChildFile ("C Squeeze.mid"), { source }), out);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    for (int bars : { 4, 8 })
        for (bool groove : { false, true })
        {
            SCOPED_TRACE (juce::String (bars) + (groove ? " groove" : ""));
            const auto midi = readWritten (midiOut (out, baseName ("Squeeze", 0, bars, groove, false), 0));
            // Every note-on must have a note-off.
            ASSERT_EQ (midi.ons.size(), midi.offs.size());
            // The k-th note-off of a pitch closes its k-th note-on: none may come before it.
            for (int pitch = 0; pitch < 128; ++pitch)
            {
                std::vector<int> ons, offs;
                for (const auto& on : midi.ons)
                    if (on.pitch == pitch)
                        ons.push_back (on.tick);
                for (const auto& off : midi.offs)
                    if (off.pitch == pitch)
                        offs.push_back (off.tick);

                // Sorting each pitch's ticks pairs its k-th note-on with its k-th note-off in
                // time.
                std::sort (ons.begin(), ons.end());
                std::sort (offs.begin(), offs.end());
                ASSERT_EQ (ons.size(), offs.size()) << "pitch " << pitch;

                for (size_t k = 0; k < ons.size(); ++k)
                    EXPECT_GE (offs[k], ons[k]) << "pitch " << pitch;
            }
        }
}

TEST (MidiChordProgressionsConverter, RefusedSourcesWriteNothing)
{
    // A source timed in SMPTE frames instead of ticks per quarter, which must be refused.
    juce::MidiFile smpte;
    smpte.setSmpteTimeFormat (25, 40);
    smpte.addTrack (progression ({ { 60 }, { 62 } }, { 0, 400 }, 800).sequence());
    juce::MemoryOutputStream smpteBytes;
    smpte.writeTo (smpteBytes, 1);

    testmidi::Track tempoOnly;
    // A track with no note, for a file that has nothing to convert.
    tempoOnly.meta (juce::MidiMessage::tempoMetaEvent (500000));

    struct Row
    {
        const char* fileName;
        juce::MemoryBlock bytes;     // empty: no file; "folder": a folder of that name
        const char* reason;
    };

    // A valid source, used with names that must be refused, so only the name causes those
    // failures.
    const auto fourChordBytes = testmidi::bytesOf ({ progression (fourChords, { 0, 384, 768, 1152 }, 1536) });
    const juce::MemoryBlock folder ("folder", 6);
    auto zeroDivision = fourChordBytes;
    // Bytes 12 and 13 of a standard MIDI file header hold the division; setting both to 0 gives 0
    // ticks per quarter.
    zeroDivision[12] = zeroDivision[13] = 0;   // the header's division

    const Row rows[] = {
        { "C Missing.mid", {}, "is not a file" },
        { "C Folder.mid", folder, "is not a file" },
        { "C Text.mid", juce::MemoryBlock ("not a MIDI file", 15), "cannot be read as a MIDI file" },
        { "C Smpte.mid", juce::MemoryBlock (smpteBytes.getData(), smpteBytes.getDataSize()), "ticks per quarter" },
        { "C Zero.mid", zeroDivision, "has a division of 0 ticks per quarter note" },
        { "C Silent.mid", testmidi::bytesOf ({ tempoOnly }), "has no track with a note" },
        { "Cm.mid", fourChordBytes, "no description" },
        { "Progression.mid", fourChordBytes, "no description" },
        { "Gmaj7 Soul.mid", fourChordBytes, "\"maj\"" },
        { "H Pop.mid", fourChordBytes, "names no pitch" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.fileName);
        const auto work = hosttest::workFolder();
        const auto source = work.getChildFile (row.fileName);

        // The folder marker makes a folder; empty bytes make no file at all.
        if (row.bytes == folder)
            source.createDirectory();
        else if (row.bytes.getSize() > 0)
            testmidi::write (source, row.bytes);

        const auto out = work.getChildFile ("out");
        const auto result = Converter::convertFile (source, out);

        EXPECT_TRUE (result.failed());
        EXPECT_THAT (result.getErrorMessage().toStdString(), HasSubstr (row.reason));
        // A refused source must not even create the output folder.
        EXPECT_FALSE (out.exists());
    }
}

//==============================================================================
TEST (MidiChordProgressionsConverter, NeverWritesIntoAFolderThatHoldsSomething)
{
    struct Row
    {
        const char* what;
        std::function<void (const juce::File&)> fill;
        const char* reason;
    };

    // Any entry counts as content, a hidden file or an empty folder included.
    const Row rows[] = {
        { "a file", [] (const juce::File& out) { out.getChildFile ("keep.txt").replaceWithText ("mine"); }, "is not empty" },
        { "a hidden file", [] (const juce::File& out) { out.getChildFile (".keep").replaceWithText ("mine"); }, "is not empty" },
        { "an empty folder", [] (const juce::File& out) { out.getChildFile ("MIDI").createDirectory(); }, "is not empty" },
        { "an earlier conversion",
          [] (const juce::File& out) { out.getChildFile ("MIDI/C Major or A Minor/Test C or Am 4bars.mid").create(); }, "is not empty" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto work = hosttest::workFolder();
        const auto source = writeFourChords (work.getChildFile ("C Test.mid"));
        const auto out = work.getChildFile ("out");
        out.createDirectory();
        row.fill (out);
        // A snapshot of the folder before the conversion, compared with the folder after the
        // refusal.
        const testenv::FolderContents before (out);

        const auto result = Converter::convertFile (source, out);

        EXPECT_TRUE (result.failed());
        EXPECT_THAT (result.getErrorMessage().toStdString(), HasSubstr (row.reason));
        EXPECT_TRUE (before == testenv::FolderContents (out)) << before.differencesTo (testenv::FolderContents (out)).joinIntoString (", ");
    }

    // An output "folder" that is a file stays as it was.
    const auto work = hosttest::workFolder();
    const auto out = work.getChildFile ("out");
    // An output path that is a plain file must be refused and left with its text.
    out.replaceWithText ("mine");
    const auto result = Converter::convertFile (writeFourChords (work.getChildFile ("C Test.mid")), out);
    EXPECT_THAT (result.getErrorMessage().toStdString(), HasSubstr ("is a file"));
    EXPECT_EQ (out.loadFileAsString(), "mine");
}

// Every write is checked: a folder or a file that cannot be made ends the conversion with
// its reason, and what the conversion wrote before is taken back.
TEST (MidiChordProgressionsConverter, ReportsAFolderOrAFileThatCannotBeWritten)
{
    const auto work = hosttest::workFolder();

    // A file in the way of the output folder.
    {
        // A file standing where the output folder's parent should be.
        const auto blocker = work.getChildFile ("blocker");
        blocker.replaceWithText ("x");
        const auto out = blocker.getChildFile ("out");
        const auto result = Converter::convertFile (writeFourChords (work.getChildFile ("C Test.mid")), out);
        EXPECT_THAT (result.getErrorMessage().toStdString(), HasSubstr ("cannot create the folder"));
        EXPECT_EQ (blocker.loadFileAsString(), "x");
    }

    // A description that fits the source's name but makes the outputs' names too long.
    {
        // The source name "Am " plus 225 characters plus ".mid" is 232 characters, while the first
        // output adds " C or Am 4bars (Minor preferred).mid" and reaches 261.
        const auto description = juce::String::repeatedString ("d", 225);
        const auto out = work.getChildFile ("long");
        const auto result = Converter::convertFile (writeFourChords (work.getChildFile ("Am " + description + ".mid")), out);
        EXPECT_THAT (result.getErrorMessage().toStdString(), HasSubstr ("cannot write"));
        EXPECT_THAT (result.getErrorMessage().toStdString(),
                     HasSubstr ((description + " C or Am 4bars (Minor preferred).mid").toStdString()));
        // Nothing is left under the output folder once the write fails.
        EXPECT_EQ (filesBelow (out).size(), 0);
    }

    // An output folder so deep that the first ".mid" path just fits and its ".cps" path,
    // four characters longer, does not (4096 bytes with its end).
    {
        const auto midiTail = juce::String ("/MIDI/C Major or A Minor/Test C or Am 4bars.mid");
        auto deep = work.getChildFile ("deep");
        // 199-character folders are added while there is room left, then one folder of "q" sized
        // so that the first .mid path comes to exactly 4095 characters; the - 1 leaves room for
        // the separator.
        while (deep.getFullPathName().length() + midiTail.length() + 251 <= 4095)
            deep = deep.getChildFile (juce::String::repeatedString ("p", 199));
        deep = deep.getChildFile (juce::String::repeatedString ("q", 4095 - midiTail.length() - deep.getFullPathName().length() - 1));
        ASSERT_EQ ((deep.getFullPathName() + midiTail).length(), 4095);
        // Only the parent is made; the deep output folder itself is left for the conversion to
        // make.
        ASSERT_TRUE (deep.getParentDirectory().createDirectory().wasOk());

        const auto result = Converter::convertFile (writeFourChords (work.getChildFile ("C Test.mid")), deep);
        // "Quorvels" is four characters longer than "MIDI", so the first .cps path is the first
        // write that cannot be made.
        EXPECT_THAT (result.getErrorMessage().toStdString(), HasSubstr ("cannot write"));
        EXPECT_THAT (result.getErrorMessage().toStdString(), HasSubstr ("Test C or Am 4bars.cps"));
        // The folder the conversion made is taken back, while its parent, made before, stays.
        EXPECT_FALSE (deep.exists());
        EXPECT_TRUE (deep.getParentDirectory().isDirectory());
    }
}

// The description begins every output name; one that starts with "~" names a file in the
// output folder like any other, not a home folder (nor, when no user has that name, a
// file in the current folder).
TEST (MidiChordProgressionsConverter, DescriptionsStartingWithATildeStayInTheOutputFolder)
{
    const auto work = hosttest::workFolder();
    const auto here = work.getChildFile ("current");
    ASSERT_TRUE (here.createDirectory().wasOk());
    const auto startFolder = juce::File::getCurrentWorkingDirectory();
    // A fresh current folder, so any output placed relative to it would show up as a stray; only
    // EXPECTs follow, so the old folder is always restored at the end.
    here.setAsCurrentWorkingDirectory();

    struct Row { const char* source; const char* firstOutput; };
    const Row rows[] = {
        { "C ~x.mid", "MIDI/C Major or A Minor/~x C or Am 4bars.mid" },
        { "Am ~.mid", "MIDI/C Major or A Minor/~ C or Am 4bars (Minor preferred).mid" },
        { "C ~root.mid", "MIDI/C Major or A Minor/~root C or Am 4bars.mid" },
        { "Eb ~~ twice.mid", "MIDI/C Major or A Minor/~~ twice C or Am 4bars.mid" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.source);
        // A new output folder for each row, so the rows never see each other's files.
        const auto out = work.getChildFile ("out").getNonexistentSibling (false);
        const auto result = Converter::convertFile (writeFourChords (work.getChildFile (row.source)), out);

        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        const auto written = filesBelow (out);
        EXPECT_EQ (written.size(), 96);
        EXPECT_TRUE (written.contains (row.firstOutput)) << written.joinIntoString (", ");
        const auto strays = filesBelow (here);
        // Nothing may land in the current folder.
        EXPECT_EQ (strays.size(), 0) << "first: " << strays[0];
    }

    startFolder.setAsCurrentWorkingDirectory();
}

//==============================================================================
TEST (MidiChordProgressionsConverter, ASecondRunWritesTheSameBytes)
{
    const auto work = hosttest::workFolder();
    const auto source = writeFourChords (work.getChildFile ("Am Again.mid"));
    // Two conversions of one source into separate folders.
    ASSERT_TRUE (Converter::convertFile (source, work.getChildFile ("one")).wasOk());
    ASSERT_TRUE (Converter::convertFile (source, work.getChildFile ("two")).wasOk());

    const auto paths = filesBelow (work.getChildFile ("one"));
    ASSERT_EQ (paths.size(), 96);
    EXPECT_EQ (filesBelow (work.getChildFile ("two")), paths);

    // Byte equality of every file shows the velocity and groove draws repeat from run to run.
    for (const auto& path : paths)
    {
        juce::MemoryBlock a, b;
        work.getChildFile ("one").getChildFile (path).loadFileAsData (a);
        work.getChildFile ("two").getChildFile (path).loadFileAsData (b);
        EXPECT_TRUE (a == b) << path;
    }
}

TEST (MidiChordProgressionsConverter, ABatchWritesEachFileIntoOneFolderAndStopsAtTheFirstFailure)
{
    const auto work = hosttest::workFolder();

    // Same description, both major: the later file's outputs replace the earlier ones.
    {
        // Both sources are major with the description "Pop", so both write the same 48 names.
        const auto first = writeFourChords (work.getChildFile ("C Pop.mid"));
        const auto second = testmidi::write (work.getChildFile ("D Pop.mid"), { progression ({ { 62, 66 }, { 64, 67 } }, { 0, 768 }, 1536) });
        const auto out = work.getChildFile ("same");
        const auto result = Converter::convertFiles ({ first, second }, out);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (filesBelow (out).size(), 96);
        // The D source moved down 2 gives 60, 64, 62, 65: its files replaced the C source's, and
        // the total stays 96.
        EXPECT_THAT (readWritten (midiOut (out, "Pop C or Am 4bars", 0)).pitches(), ElementsAreArray ({ 60, 64, 62, 65 }));
    }

    // A refused file stops the batch, and the files of those before it go again: the
    // folder is left as it was, so that the batch can run there again.
    {
        // "Hm" names no pitch, so the second file is refused after the first was converted.
        const juce::Array<juce::File> files { writeFourChords (work.getChildFile ("C One.mid")),
                                              writeFourChords (work.getChildFile ("Hm Two.mid")),
                                              writeFourChords (work.getChildFile ("C Three.mid")) };
        const auto out = work.getChildFile ("stop");
        ASSERT_TRUE (out.createDirectory().wasOk());
        const auto result = Converter::convertFiles (files, out);
        EXPECT_THAT (result.getErrorMessage().toStdString(), HasSubstr ("Hm Two.mid"));
        EXPECT_TRUE (out.isDirectory());
        // The folder existed before the batch and ends empty: the first file's outputs were
        // removed.
        EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }

    // A batch that writes nothing has failed.
    {
        // An empty list of files fails instead of succeeding with nothing written.
        const auto out = work.getChildFile ("none");
        const auto result = Converter::convertFiles ({}, out);
        EXPECT_TRUE (result.failed());
        EXPECT_THAT (result.getErrorMessage().toStdString(), HasSubstr ("no file was written"));
    }
}

// A conversion cut short by a full disk takes back the files it wrote and the folders it
// made, the output folder and its parents too when it made them: the folder around it
// ends as it began, and a second run there works. The disk is a child process's file-size
// limit, which the first output fits and a later one does not.
TEST (MidiChordProgressionsConverter, AConversionCutShortLeavesNothingOfItsOwn)
{
    const auto work = hosttest::workFolder();
    const auto source = writeFourChords (work.getChildFile ("C Test.mid"));
    const auto reference = work.getChildFile ("reference");
    // A full conversion to read the output sizes from.
    ASSERT_TRUE (Converter::convertFile (source, reference).wasOk());

    // The limit is the size of the first output in C, so it fits and some larger output cannot be
    // written.
    const auto limit = midiOut (reference, "Test C or Am 4bars", 0).getSize();
    juce::int64 largest = 0;
    for (const auto& path : filesBelow (reference))
        largest = std::max (largest, reference.getChildFile (path).getSize());
    ASSERT_GT (largest, limit) << "no output goes past the limit";

    struct Row { const char* output; bool madeFirst; };
    // A new folder, a new folder under new parents, and a folder made beforehand that must be left
    // standing.
    const Row rows[] = { { "new", false }, { "parents/of/new", false }, { "empty", true } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.output);
        const auto out = work.getChildFile (row.output);
        if (row.madeFirst)
            ASSERT_TRUE (out.createDirectory().wasOk());

        // The whole work folder is compared, so parents the conversion made must be gone too.
        const testenv::FolderContents before (work);
        const auto status = testenv::exitCodeUnderFileSizeLimit (limit, [&]
        {
            const auto result = Converter::convertFile (source, out);
            // 1 marks a failure reported as a write that could not be made.
            return result.wasOk() ? 0 : result.getErrorMessage().contains ("cannot write") ? 1 : 2;
        });
        EXPECT_EQ (status, 1) << "not reported as a write that failed";

        const testenv::FolderContents after (work);
        EXPECT_TRUE (before == after) << "changed: " << before.differencesTo (after).joinIntoString (", ");

        // Run again without the limit, the conversion must work in the same place and give the
        // same files as the reference.
        const auto again = Converter::convertFile (source, out);
        EXPECT_TRUE (again.wasOk()) << again.getErrorMessage();
        EXPECT_EQ (filesBelow (out), filesBelow (reference));
    }
}
