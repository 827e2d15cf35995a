#include <gtest/gtest.h>

#include "tools/MidiTools.h"

#include <limits>
#include <vector>

namespace
{
using juce::MidiMessage;
using juce::MidiMessageSequence;

struct Note { int note; double start; double end; int velocity = 100; int channel = 1; };

MidiMessageSequence sequenceOf (const std::vector<Note>& notes)
{
    MidiMessageSequence s;
    for (auto& n : notes)
    {
        s.addEvent (MidiMessage::noteOn (n.channel, n.note, (juce::uint8) n.velocity).withTimeStamp (n.start));
        s.addEvent (MidiMessage::noteOff (n.channel, n.note, (juce::uint8) 0).withTimeStamp (n.end));
    }
    s.updateMatchedPairs();
    return s;
}

// (note, start, end) of every matched pair, in event order of the note-ons.
std::vector<std::tuple<int, double, double>> pairsOf (const MidiMessageSequence& s)
{
    std::vector<std::tuple<int, double, double>> result;
    for (auto* e : s)
        if (e->message.isNoteOn())
            result.emplace_back (e->message.getNoteNumber(), e->message.getTimeStamp(),
                                 e->noteOffObject != nullptr ? e->noteOffObject->message.getTimeStamp() : -1.0);
    return result;
}

juce::MidiFile fileWithTracks (std::vector<MidiMessageSequence> tracks, int ticksPerQuarter = 480)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    for (auto& t : tracks)
        file.addTrack (t);
    return file;
}

// Written out and read back, so the events are what a MIDI file on disk holds.
juce::MidiFile throughDisk (const juce::MidiFile& file)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (file.writeTo (out));
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    juce::MidiFile read;
    EXPECT_TRUE (read.readFrom (in));
    return read;
}

MidiMessage timeSignatureBytes (std::vector<juce::uint8> bytes, double time)
{
    return MidiMessage (bytes.data(), (int) bytes.size(), time);
}
}

//==============================================================================
TEST (MidiToolsTest, TimeSignatureOfAFile)
{
    int num = 0, den = 0;
    MidiTools::getNumeratorAndDenominatorForMidiFile (fileWithTracks ({ sequenceOf ({ { 60, 0, 96 } }) }), num, den);
    EXPECT_EQ (num, 4);
    EXPECT_EQ (den, 4);

    // 4/4 at 480 in the first track, 3/4 at 0 in the second: the earliest wins.
    MidiMessageSequence first, second;
    first.addEvent (MidiMessage::timeSignatureMetaEvent (4, 4).withTimeStamp (480));
    second.addEvent (MidiMessage::timeSignatureMetaEvent (3, 4).withTimeStamp (0));
    MidiTools::getNumeratorAndDenominatorForMidiFile (throughDisk (fileWithTracks ({ first, second })), num, den);
    EXPECT_EQ (num, 3);
    EXPECT_EQ (den, 4);

    // Equal times: the first track wins.
    MidiMessageSequence a, b;
    a.addEvent (MidiMessage::timeSignatureMetaEvent (6, 8).withTimeStamp (0));
    b.addEvent (MidiMessage::timeSignatureMetaEvent (5, 4).withTimeStamp (0));
    MidiTools::getNumeratorAndDenominatorForMidiFile (throughDisk (fileWithTracks ({ a, b })), num, den);
    EXPECT_EQ (num, 6);
    EXPECT_EQ (den, 8);
}

TEST (MidiToolsTest, MalformedTimeSignaturesGiveADefinedResult)
{
    struct Case { std::vector<juce::uint8> bytes; int numerator; int denominator; };
    const std::vector<Case> cases = {
        { { 0xff, 0x58, 0x04, 3, 0, 24, 8 }, 3, 1 },      // power 0: a whole-note beat
        { { 0xff, 0x58, 0x04, 7, 6, 24, 8 }, 7, 64 },     // the largest power taken
        { { 0xff, 0x58, 0x04, 7, 7, 24, 8 }, 4, 4 },      // beyond it: ignored
        { { 0xff, 0x58, 0x04, 3, 255, 24, 8 }, 4, 4 },    // 2^255
        { { 0xff, 0x58, 0x04, 0, 2, 24, 8 }, 4, 4 },      // numerator 0
        { { 0xff, 0x58, 0x01, 3 }, 4, 4 },                // one data byte only
        { { 0xff, 0x58, 0x00 }, 4, 4 },
    };

    for (auto& c : cases)
    {
        MidiMessageSequence track;
        track.addEvent (timeSignatureBytes (c.bytes, 0));
        track.addEvent (MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (0));

        int num = -1, den = -1;
        MidiTools::getNumeratorAndDenominatorForMidiFile (throughDisk (fileWithTracks ({ track })), num, den);
        const auto bytes = juce::String::toHexString (c.bytes.data(), (int) c.bytes.size());
        EXPECT_EQ (num, c.numerator) << bytes;
        EXPECT_EQ (den, c.denominator) << bytes;
    }

    // A broken event does not hide a good one that comes later.
    MidiMessageSequence track;
    track.addEvent (timeSignatureBytes ({ 0xff, 0x58, 0x04, 0, 2, 24, 8 }, 0));
    track.addEvent (MidiMessage::timeSignatureMetaEvent (6, 8).withTimeStamp (960));
    int num = 0, den = 0;
    MidiTools::getNumeratorAndDenominatorForMidiFile (throughDisk (fileWithTracks ({ track })), num, den);
    EXPECT_EQ (num, 6);
    EXPECT_EQ (den, 8);
}

//==============================================================================
TEST (MidiToolsTest, BassVoicingDropsUpperVoicesByOneCommonDrop)
{
    // 36 + 18 = 54: 64 must go below it, so one octave down.
    auto moved = MidiTools::moveBassAndRestCloseToEachOther (sequenceOf ({ { 36, 0, 96 }, { 64, 0, 96 }, { 67, 0, 96 } }));
    using P = std::tuple<int, double, double>;
    EXPECT_EQ (pairsOf (moved), (std::vector<P> { { 36, 0, 96 }, { 52, 0, 96 }, { 55, 0, 96 } }));
    for (auto* e : moved)
        if (e->message.isNoteOff())
            EXPECT_TRUE (e->message.getNoteNumber() == 36 || e->message.getNoteNumber() == 52 || e->message.getNoteNumber() == 55);

    // A second chord that needs no drop keeps everything where it is.
    auto kept = MidiTools::moveBassAndRestCloseToEachOther (sequenceOf ({ { 36, 0, 96 }, { 64, 0, 96 }, { 67, 0, 96 },
                                                                         { 36, 96, 192 }, { 52, 96, 192 } }));
    EXPECT_EQ (pairsOf (kept), (std::vector<P> { { 36, 0, 96 }, { 64, 0, 96 }, { 67, 0, 96 }, { 36, 96, 192 }, { 52, 96, 192 } }));

    // The chord needing the least drop decides: 77 over 36 would need two octaves, 64 over
    // 40 (both at position 96) one, so every upper voice drops by one.
    auto common = MidiTools::moveBassAndRestCloseToEachOther (sequenceOf ({ { 36, 0, 96 }, { 77, 0, 96 },
                                                                           { 40, 96.7, 192 }, { 64, 96.2, 192 } }));
    EXPECT_EQ (pairsOf (common), (std::vector<P> { { 36, 0, 96 }, { 65, 0, 96 }, { 52, 96.2, 192 }, { 40, 96.7, 192 } }));

    // Single notes have no upper voice.
    auto single = MidiTools::moveBassAndRestCloseToEachOther (sequenceOf ({ { 30, 0, 96 }, { 90, 96, 192 } }));
    EXPECT_EQ (pairsOf (single), (std::vector<P> { { 30, 0, 96 }, { 90, 96, 192 } }));
}

TEST (MidiToolsTest, TranspositionKeepsNotesInRange)
{
    struct Case { int note; int semitones; int expected; };
    const Case cases[] = {
        { 120, 12, 127 }, { 10, -20, 0 }, { 60, 2, 62 }, { 60, -12, 48 }, { 0, 0, 0 },
        { 64, std::numeric_limits<int>::max(), 127 }, { 64, std::numeric_limits<int>::min(), 0 },
    };

    for (auto& c : cases)
    {
        auto s = sequenceOf ({ { c.note, 0, 96 } });
        s.addEvent (MidiMessage::controllerEvent (1, 7, 99).withTimeStamp (10));
        s.addEvent (MidiMessage::noteOff (1, c.note).withTimeStamp (200));   // unmatched: stays
        auto moved = MidiTools::moveEverythingBySemitones (s, c.semitones);

        ASSERT_EQ (moved.getNumEvents(), 4);
        EXPECT_EQ (moved.getEventPointer (0)->message.getNoteNumber(), c.expected);
        EXPECT_TRUE (moved.getEventPointer (1)->message.isController());
        EXPECT_EQ (moved.getEventPointer (2)->message.getNoteNumber(), c.expected);   // matched note-off follows
        EXPECT_EQ (moved.getEventPointer (3)->message.getNoteNumber(), c.note);
        EXPECT_EQ (moved.getEventPointer (0)->noteOffObject, moved.getEventPointer (2));
    }
}

//==============================================================================
TEST (MidiToolsTest, RandomVelocityOnlyLowersAndNeverBelowOne)
{
    std::vector<Note> notes;
    for (int i = 0; i < 200; ++i)
        notes.push_back ({ 40 + i % 40, i * 10.0, i * 10.0 + 5, i % 2 == 0 ? 100 : 3 });
    auto source = sequenceOf (notes);
    source.addEvent (MidiMessage::pitchWheel (1, 9000).withTimeStamp (7));

    const auto result = MidiTools::randomizeVelocity (fileWithTracks ({ source, source }, 96), 10);
    ASSERT_EQ (result.getNumTracks(), 2);
    EXPECT_EQ (result.getTimeFormat(), 96);

    bool anyLowered = false;
    for (int t = 0; t < 2; ++t)
    {
        const auto& track = *result.getTrack (t);
        ASSERT_EQ (track.getNumEvents(), source.getNumEvents());
        for (int i = 0; i < track.getNumEvents(); ++i)
        {
            const auto& m = track.getEventPointer (i)->message;
            const auto& original = source.getEventPointer (i)->message;
            EXPECT_EQ (m.getTimeStamp(), original.getTimeStamp());
            if (! m.isNoteOn())
                continue;
            const int v = m.getVelocity();
            EXPECT_LE (v, original.getVelocity());
            EXPECT_GE (v, juce::jmax (1, (int) original.getVelocity() - 9));
            anyLowered |= v < original.getVelocity();
        }
    }
    EXPECT_TRUE (anyLowered);

    for (int amount : { 0, -5 })
    {
        const auto unchanged = MidiTools::randomizeVelocity (fileWithTracks ({ source }), amount);
        for (int i = 0; i < source.getNumEvents(); ++i)
            EXPECT_EQ (unchanged.getTrack (0)->getEventPointer (i)->message.getVelocity(),
                       source.getEventPointer (i)->message.getVelocity());
    }

    EXPECT_EQ (MidiTools::randomizeVelocity (juce::MidiFile(), 10).getNumTracks(), 0);
}

TEST (MidiToolsTest, RandomPositionStaysBetweenZeroAndTheNoteOff)
{
    std::vector<Note> notes;
    for (int i = 0; i < 100; ++i)
        notes.push_back ({ 30 + i % 60, i * 3.0, i * 3.0 + 1 + i % 7 });   // starts at 0, 3, 6 ...; some very short
    const auto source = sequenceOf (notes);

    for (int amount : { -10, 10, 0 })
    {
        const auto result = MidiTools::randomizePosition (fileWithTracks ({ source }), amount);
        const auto moved = pairsOf (*result.getTrack (0));
        ASSERT_EQ (moved.size(), notes.size());

        // Match each result note back to its source note by pitch and note-off time.
        for (auto& [note, start, end] : moved)
        {
            auto found = std::find_if (notes.begin(), notes.end(), [&] (const Note& n) { return n.note == note && n.end == end; });
            ASSERT_NE (found, notes.end());
            const double low = amount > 0 ? found->start : found->start + amount;
            const double high = amount > 0 ? found->start + amount - 1 : found->start - amount - 1;
            EXPECT_GE (start, juce::jmax (0.0, amount == 0 ? found->start : low)) << amount;
            EXPECT_LE (start, amount == 0 ? found->start : high) << amount;
            EXPECT_LT (start, end);
        }
    }
}

TEST (MidiToolsTest, LegatoWithMinimumOverlap)
{
    struct Case { std::vector<Note> notes; double firstEnd; };
    const std::vector<Case> cases = {
        { { { 60, 0, 100 }, { 62, 96, 200 } }, 98 },     // overlapped: later start + 2
        { { { 60, 0, 100 }, { 62, 96, 97 } }, 100 },     // later note ends before: unchanged
        { { { 60, 0, 100 }, { 62, 150, 200 } }, 100 },   // no overlap
        { { { 60, 0, 100 }, { 62, 100, 200 } }, 102 },   // starts at the end
        { { { 60, 0, 100 }, { 62, 99, 100 } }, 100 },    // min (later end, later start + 2)
        { { { 60, 0, 100 }, { 60, 96, 200, 90, 2 } }, 98 }, // same pitch (other channel) counts too
    };

    for (auto& c : cases)
    {
        const auto result = MidiTools::minimumOverlapLegato (fileWithTracks ({ sequenceOf (c.notes) }), 2);
        const auto pairs = pairsOf (*result.getTrack (0));
        ASSERT_EQ (pairs.size(), 2u);
        EXPECT_EQ (std::get<1> (pairs[0]), 0.0);
        EXPECT_EQ (std::get<2> (pairs[0]), c.firstEnd) << c.notes[1].start;
    }
}

// A negative overlap leaves a gap before the later note, but a note never ends before it
// starts (nor before tick 0).
TEST (MidiToolsTest, LegatoWithNegativeOverlapKeepsNotesInOrder)
{
    struct Case { double firstStart; int overlap; double firstEnd; };
    const std::vector<Case> cases = {
        { 0, -10, 86 },              // later start 96 - 10
        { 0, -500, 0 },              // would end at -404
        { 50, -100, 50 },            // would end at -4, before its start at 50
        { 0, std::numeric_limits<int>::min(), 0 },
    };

    for (const auto& c : cases)
    {
        const auto result = MidiTools::minimumOverlapLegato (fileWithTracks ({ sequenceOf ({ { 60, c.firstStart, 100 },
                                                                                             { 62, 96, 200 } }) }), c.overlap);
        const auto pairs = pairsOf (*result.getTrack (0));
        ASSERT_EQ (pairs.size(), 2u) << c.overlap;
        EXPECT_EQ (std::get<1> (pairs[0]), c.firstStart) << c.overlap;
        EXPECT_EQ (std::get<2> (pairs[0]), c.firstEnd) << c.overlap;
    }
}

//==============================================================================
TEST (MidiToolsTest, ChordStatistics)
{
    // Chords at 0 (36 48 52 55: wide), 96 (40 43 47 50: not wide), 192 (38 50 54 57 and a
    // repeated 38: wide), 288 (60 64: too few notes). A note-on at 96.8 belongs to 96.
    auto s = sequenceOf ({ { 36, 0, 90 }, { 48, 0, 90 }, { 52, 0, 90 }, { 55, 0, 90 },
                           { 40, 96, 180 }, { 43, 96, 180 }, { 47, 96.8, 180 }, { 50, 96, 180 },
                           { 38, 192, 280 }, { 50, 192, 280 }, { 54, 192, 280 }, { 57, 192, 280 }, { 38, 193.5, 280 },
                           { 60, 288, 380 }, { 64, 288, 380 } });
    s.addEvent (MidiMessage::noteOn (1, 20, (juce::uint8) 0).withTimeStamp (500));   // velocity 0: a note-off

    int chords = 0, wide = 0, mean = 0;
    MidiTools::getChordProgressionStatistics (s, chords, wide, mean);
    EXPECT_EQ (chords, 5);   // 193 is a position of its own
    EXPECT_EQ (wide, 2);
    EXPECT_EQ (mean, 37);    // (36 + 38) / 2
    EXPECT_EQ (MidiTools::getNumberOfChords (s), 5);

    // Exactly 5 semitones apart is not wide; the mean output is then left alone.
    mean = 99;
    MidiTools::getChordProgressionStatistics (sequenceOf ({ { 36, 0, 9 }, { 41, 0, 9 }, { 45, 0, 9 }, { 48, 0, 9 } }), chords, wide, mean);
    EXPECT_EQ (chords, 1);
    EXPECT_EQ (wide, 0);
    EXPECT_EQ (mean, 99);
}

TEST (MidiToolsTest, OctaveRangeStatistic)
{
    const char* name = "getOctaveRangeFromFirstBassNoteToMaxNoteInProgression";
    // Added out of time order; the earliest chord (36 at tick 0) gives the bass.
    MidiMessageSequence s;
    s.addEvent (MidiMessage::noteOn (1, 79, (juce::uint8) 90).withTimeStamp (384));
    s.addEvent (MidiMessage::noteOn (1, 48, (juce::uint8) 90).withTimeStamp (0));
    s.addEvent (MidiMessage::noteOn (1, 36, (juce::uint8) 90).withTimeStamp (0.5));
    s.addEvent (MidiMessage::noteOn (1, 30, (juce::uint8) 90).withTimeStamp (96));

    EXPECT_EQ (MidiTools::getChordProgressionStatistic (s, name), 4.0);   // (79 - 36) / 12 + 1
    EXPECT_EQ (MidiTools::getChordProgressionStatistic (s, "somethingElse"), 0.0);
    EXPECT_EQ (MidiTools::getChordProgressionStatistic ({}, name), -9.0);
}

TEST (MidiToolsTest, ChordsOfARange)
{
    // Chords at 0, 96, 192 and 288; the last event (a note-off) at 384.
    const auto s = sequenceOf ({ { 48, 0, 90 }, { 52, 0, 90 }, { 52, 0.4, 90 }, { 55, 96, 180 }, { 59, 96, 180 },
                                 { 50, 192, 280 }, { 53, 288, 384 } });

    juce::Array<double> positions;
    const auto firstHalf = MidiTools::getChords (s, 0.0, 0.5, &positions);
    ASSERT_EQ (firstHalf.size(), 2);
    EXPECT_EQ (firstHalf[0], (juce::Array<int> { 48, 52 }));
    EXPECT_EQ (firstHalf[1], (juce::Array<int> { 55, 59 }));
    EXPECT_EQ (positions, (juce::Array<double> { 0.0, 0.25 }));

    const auto secondHalf = MidiTools::getChords (s, 0.5, 1.0, &positions);
    ASSERT_EQ (secondHalf.size(), 2);
    EXPECT_EQ (secondHalf[0], (juce::Array<int> { 50 }));
    EXPECT_EQ (secondHalf[1], (juce::Array<int> { 53 }));
    EXPECT_EQ (positions, (juce::Array<double> { 0.0, 0.25, 0.5, 0.75 }));

    // A chord at the time of the last event lies outside [0, L).
    auto endsWithNoteOn = s;
    endsWithNoteOn.addEvent (MidiMessage::noteOn (1, 70, (juce::uint8) 80).withTimeStamp (400));
    EXPECT_EQ (MidiTools::getChords (endsWithNoteOn, 0.0, 1.0).size(), 4);

    // Empty sequence, or everything at tick 0 (L = 0): nothing, and no division.
    juce::Array<double> untouched { 7.0 };
    EXPECT_TRUE (MidiTools::getChords ({}, 0.0, 1.0, &untouched).isEmpty());
    EXPECT_TRUE (MidiTools::getChords (sequenceOf ({ { 60, 0, 0 } }), 0.0, 1.0, &untouched).isEmpty());
    EXPECT_EQ (untouched, (juce::Array<double> { 7.0 }));
}

//==============================================================================
TEST (MidiToolsTest, WeightedHarmonicModNotes)
{
    struct Case { juce::Array<int> candidates, chord, preferred, expected; };
    const std::vector<Case> cases = {
        // Scores 2, 12, 2: least dissonant first, ties by pitch class.
        { { 0, 1, 7 }, { 0, 4, 7 }, {}, { 0, 7, 1 } },
        // 13 is preferred: 8*1.4 -> 11, 0, 4*1.4 -> 5 gives 16, so pitch class 1 again, last.
        { { 0, 1, 7, 13 }, { 0, 4, 7 }, { 13 }, { 0, 7, 1, 1 } },
        // Same score and pitch class only once.
        { { 0, 12, 24 }, { 4 }, {}, { 0 } },
        // Empty chord: every score 0, so ordered by pitch class.
        { { 7, 0, 12, 4 }, {}, {}, { 0, 4, 7 } },
        { {}, { 0, 4, 7 }, {}, {} },
        // Chord notes in any octave count by pitch class: 2 vs 11 is 3 semitones (0), 9 vs 11 is 2 (5).
        { { 9, 2 }, { 23, 35 }, {}, { 2, 9 } },
        // Negative values keep their sign as pitch class; -11 lies 2 semitones from 11 (5),
        // 0 lies 1 semitone from it (8).
        { { 0, -11 }, { 11 }, {}, { -11, 0 } },
    };

    for (auto& c : cases)
        EXPECT_EQ (MidiTools::getWeightedHarmonicModNotes (c.candidates, c.chord, c.preferred), c.expected);
}

TEST (MidiToolsTest, NoteNames)
{
    struct Case { int note; const char* scale; const char* name; };
    const Case cases[] = {
        { 70, "Major", "Bb" }, { 70, "Minor", "Bb" }, { 70, "Dorian", "A#" }, { 70, "", "A#" },
        { 61, "Major", "Db" }, { 61, "Minor", "C#" }, { 68, "Major", "Ab" }, { 68, "Minor", "G#" },
        { 63, "Major", "Eb" }, { 66, "Major", "F#" }, { 0, "Major", "C" }, { 127, "", "G" },
        { 11, "major", "B" }, { 10, "major", "A#" },   // names are compared exactly
        { -3, "", "" }, { -12, "Major", "C" },         // -12 % 12 is 0
    };

    for (auto& c : cases)
        EXPECT_EQ (MidiTools::getNoteNameForNote (c.note, c.scale), c.name) << c.note << " " << c.scale;
}
