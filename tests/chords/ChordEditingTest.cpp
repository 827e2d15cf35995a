/*
 * Drives ChordProgressionModel's chord editing: menu commands at a relative position, moving and
 * pushing one note of a chord, and looking up chord numbers and their note holders. Each case
 * builds a fresh model from a short text progression through Editing and runs an Action that
 * returns a string for comparison. A MessageRecorder then checks whether exactly one
 * partial-update message was posted. When one was, transformedMidiFile must hold a single track at
 * 96 ticks matching the edited sequence. Further tests pin down pitches near the top of the MIDI
 * range, message suppression by the generator, and when appliedChanges is emptied.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "chords/ChordProgressionModel.h"
#include "generator/GeneratorModel.h"
#include "support/MessageRecorder.h"

namespace
{
    // "start-end [notes]" chords joined by ", "; a note written "pitch:end" ends on its own.
    juce::MidiMessageSequence progressionOf (const juce::String& text)
    {
        juce::MidiMessageSequence s;

        for (auto chord : juce::StringArray::fromTokens (text, ",", {}))
        {
            chord = chord.trim();
            if (chord.isEmpty())
                continue;
            // For "384-768 [45 52]" start is 384 and end is 768; the end stops at the first space,
            // before the note list.
            const int start = chord.upToFirstOccurrenceOf ("-", false, false).getIntValue();
            const int end = chord.fromFirstOccurrenceOf ("-", false, false).upToFirstOccurrenceOf (" ", false, false).getIntValue();
            const auto notes = chord.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false);

            for (const auto& note : juce::StringArray::fromTokens (notes, " ", {}))
            {
                const int pitch = note.upToFirstOccurrenceOf (":", false, false).getIntValue();
                // A note written "60:600" sounds from the chord's start to tick 600 instead of the
                // chord's end, so it can overlap the next chord.
                const int noteEnd = note.contains (":") ? note.fromFirstOccurrenceOf (":", false, false).getIntValue() : end;
                s.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 100).withTimeStamp (start));
                s.addEvent (juce::MidiMessage::noteOff (1, pitch, (juce::uint8) 0).withTimeStamp (noteEnd));
            }
        }

        // Links each note-on to its note-off, so describe and the model can read noteOffObject.
        s.updateMatchedPairs();
        return s;
    }

    // The chords by start: "start-end [notes]", notes ascending, end the latest note-off.
    juce::String describe (const juce::MidiMessageSequence& s)
    {
        // A multiset keeps duplicates, so two equal pitches at one start show twice and a test can
        // see that an edit left only one.
        std::map<int, std::multiset<int>> notes;
        std::map<int, int> ends;

        for (auto* h : s)
        {
            if (! h->message.isNoteOn())
                continue;
            const int start = (int) h->message.getTimeStamp();
            notes[start].insert (h->message.getNoteNumber());
            // An unmatched note-on counts as ending at -1.
            const int end = h->noteOffObject != nullptr ? (int) h->noteOffObject->message.getTimeStamp() : -1;
            // A chord's end is the latest note-off among its notes, so "0-384 [36 60:600]" is
            // described as "0-600 [36 60]".
            ends[start] = std::max (ends.count (start) > 0 ? ends[start] : end, end);
        }

        juce::StringArray chords;
        for (const auto& [start, pitches] : notes)
        {
            juce::StringArray p;
            for (int n : pitches)
                p.add (juce::String (n));
            chords.add (juce::String (start) + "-" + juce::String (ends[start]) + " [" + p.joinIntoString (" ") + "]");
        }
        return chords.joinIntoString (", ");
    }

    struct Editing
    {
        explicit Editing (const juce::String& progression)
        {
            // The model needs a generator to be attached before any edit.
            model.generatorModel = &generator;   // GeneratorModel::init does this in the plug-in
            model.transformedSequence = progressionOf (progression);
            // An empty progression leaves the file without tracks; a committed edit must still
            // leave exactly one track there.
            model.transformedMidiFile.setTicksPerQuarterNote (96);
            if (progression.isNotEmpty())
                model.transformedMidiFile.addTrack (model.transformedSequence);
        }

        // Declared before model, so the reference below binds to a generator that is already
        // constructed.
        GeneratorModel generator { nullptr, nullptr };
        ChordProgressionModel& model = generator.chordProgressionModel;
    };

    using Action = std::function<juce::String (ChordProgressionModel&)>;

    // An edit whose result is the transformed progression afterwards.
    Action edit (std::function<void (ChordProgressionModel&)> f)
    {
        // The action's result is the whole transformed progression after the edit, not just the
        // edited chord.
        return [f] (ChordProgressionModel& m) { f (m); return describe (m.transformedSequence); };
    }

    Action command (double x, const char* text)
    {
        // x runs from 0 for tick 0 to 1 for one tick before the progression's end.
        return edit ([=] (ChordProgressionModel& m) { m.changeChordAtRelativePosition (x, text); });
    }

    Action move (int chord, int pitch, int newPitch)
    {
        return edit ([=] (ChordProgressionModel& m) { m.moveNoteInChord (chord, pitch, newPitch); });
    }

    Action push (int chord, int pitch, bool upwards, int target)
    {
        return edit ([=] (ChordProgressionModel& m) { m.pushNoteInChord (chord, pitch, upwards, target); });
    }

    Action chordNumbers (std::initializer_list<double> positions)
    {
        std::vector<double> xs (positions);
        // Each position maps to its chord number, or -1 where no note sounds.
        return [xs] (ChordProgressionModel& m)
        {
            juce::StringArray numbers;
            for (double x : xs)
                numbers.add (juce::String (m.getChordNumberForRelativePosition (x)));
            return numbers.joinIntoString (" ");
        };
    }

    // The pitches of each chord's holders, in the order returned, chords joined by "|".
    Action holders (std::initializer_list<int> chords)
    {
        std::vector<int> ns (chords);
        // Chord numbers without a chord give an empty group, so three missing chords give "||".
        return [ns] (ChordProgressionModel& m)
        {
            juce::StringArray result;
            for (int n : ns)
            {
                juce::StringArray pitches;
                for (auto* h : m.getHoldersForChordNumber (n))
                    pitches.add (juce::String (h->message.getNoteNumber()));
                result.add (pitches.joinIntoString (" "));
            }
            return result.joinIntoString ("|");
        };
    }

    // Two voiced chords, C and A minor.
    const char* const twoChords = "0-384 [36 48 52 55], 384-768 [45 52 57 60]";
}

TEST (ChordEditing, EdgeCases)
{
    // sends says whether exactly one cpmChordProgressionUpdatePartial message must follow the
    // action.
    struct Case { const char* name; const char* progression; Action action; const char* expected; bool sends; };
    const Case cases[] = {
        { "empty: no chord anywhere", "", chordNumbers ({ 0.0, 0.5, 1.0 }), "-1 -1 -1", false },
        { "empty: no holders", "", holders ({ -1, 0, 1 }), "||", false },
        { "empty: a command still commits", "", command (0.5, "Invert up"), "", true },

        { "x = 0 is tick 0, x = 1 one tick before the end", twoChords, chordNumbers ({ 0.0, 0.5, 1.0 }), "0 0 1", false },
        { "the end is the latest event of all the file's tracks", twoChords,
          [] (ChordProgressionModel& m)
          {
              // A track whose last event is at 1536 doubles the end. x = 0.5 then lands near tick
              // 767, in the second chord, and x = 0.75 near 1151, where nothing sounds.
              juce::MidiMessageSequence later;
              later.addEvent (juce::MidiMessage::textMetaEvent (1, "end").withTimeStamp (1536));
              m.transformedMidiFile.addTrack (later);
              return chordNumbers ({ 0.5, 0.75 }) (m);
          },
          "1 -1", false },
        { "a note held over decides", "0-384 [36 60:600], 384-768 [41 57]", chordNumbers ({ 500.0 / 767, 700.0 / 767 }), "0 1", false },
        { "holders: latest event first", "0-384 [36 60:600], 384-768 [41 57]", holders ({ 0, 1, 2 }), "60 36|57 41|", false },
        { "a held note is collected with the chord it sounds in", "0-384 [36 48 52 55:600], 384-768 [41 53 57 60]",
          command (500.0 / 767, "Invert down"), "0-384 [36 48 52], 384-768 [41 53 55 57]", true },
        { "no note sounds: -1", "0-384 [36 48 52 55], 768-1152 [45 52 57 60]", chordNumbers ({ 500.0 / 1151 }), "-1", false },
        { "no note sounds: the command is ignored, the progression tidied",
          "0-384 [36 48 52 55], 768-1152 [45 52 57 60]", command (500.0 / 1151, "Invert up"),
          "0-768 [36 48 52 55], 768-1152 [45 52 57 60]", true },

        { "unknown command on voiced chords", twoChords, command (0.25, "Transpose"), twoChords, true },
        { "unknown command: upper notes close to a bass voice the rest an octave up",
          "0-384 [36 48 52 55], 384-768 [45 48 52]", command (0.75, "Transpose"),
          "0-384 [36 60 64 67], 384-768 [45 60 64]", true },
        { "invert up at x = 1", twoChords, command (1.0, "Invert up"), "0-384 [36 48 52 55], 384-768 [45 57 60 64]", true },
        { "invert down at x = 0", twoChords, command (0.0, "Invert down"), "0-384 [36 43 48 52], 384-768 [45 52 57 60]", true },

        { "single note: invert up", "0-384 [36 48 52 55], 384-768 [45]", command (0.75, "Invert up"), "0-384 [36 48 52 55], 384-768 [45]", true },
        { "single note: invert down", "0-384 [36 48 52 55], 384-768 [45]", command (0.75, "Invert down"), "0-384 [36 48 52 55], 384-768 [45]", true },
        { "single note: chord up", "0-384 [36 48 52 55], 384-768 [45]", command (0.75, "Chord one octave up"), "0-384 [36 48 52 55], 384-768 [45]", true },
        { "single note: chord down", "0-384 [36 48 52 55], 384-768 [45]", command (0.75, "Chord one octave down"), "0-384 [36 48 52 55], 384-768 [45]", true },
        { "single note: a bare note name", "0-384 [36 48 52 55], 384-768 [45]", command (0.75, "C"), "0-384 [36 48 52 55], 384-768 [45]", true },
        { "single note: bass up", "0-384 [36 48 52 55], 384-768 [45]", command (0.75, "Bass note one octave up"), "0-384 [36 48 52 55], 384-768 [57]", true },
        { "single note: a chord change adds notes above, then a new bass",
          "0-384 [36 48 52 55], 384-768 [45]", command (0.75, "A m7"), "0-384 [36 72 76 79], 384-768 [45 57 60 64 67]", true },

        { "chord change, then the bass in the octave of the mean bass", twoChords, command (0.75, "F maj7"),
          "0-384 [36 48 52 55], 384-768 [41 53 57 60 64]", true },
        { "root C with an unknown type: only the bass", twoChords, command (0.75, "C xyz"),
          "0-384 [36 48 52 55], 384-768 [36 52 57 60]", true },
        { "unknown root with a known type: index -1, old bass kept", twoChords, command (0.75, "H m"),
          "0-384 [36 60 64 67], 384-768 [45 59 62 66]", true },
        { "the mean bass counts every chord of four notes, close ones too", "0-384 [40 52 55 59], 384-768 [59 62 66 71]",
          command (0.25, "D"), "0-384 [50 64 67 71], 384-768 [59 74 78 83]", true },
        { "no chord of four notes: mean bass 0", "0-384 [36 52 55], 384-768 [45 52 57]", command (0.25, "D"),
          "0-384 [2 52 55], 384-768 [45 52 57]", true },
        { "bass octave limited when written", "0-384 [5 17 21 24], 384-768 [45 52 57 60]", command (0.25, "Bass note one octave down"),
          "0-384 [0 17 21 24], 384-768 [45 52 57 60]", true },
        { "equal pitches leave one, the surplus notes deleted", "0-384 [80 92 100 103], 384-768 [45 52 57 60]",
          command (0.25, "Chord one octave up"), "0-384 [80 103], 384-768 [45 52 57 60]", true },

        { "move up onto the neighbour stops short", twoChords, move (1, 52, 60), "0-384 [36 48 52 55], 384-768 [45 56 57 60]", true },
        { "move down onto the neighbour stops short", twoChords, move (1, 57, 40), "0-384 [36 48 52 55], 384-768 [45 52 53 60]", true },
        { "move the highest up to 127 at most", twoChords, move (0, 55, 200), "0-384 [36 48 52 127], 384-768 [45 52 57 60]", true },
        { "move the lowest down to 0 at most", twoChords, move (1, 45, -5), "0-384 [36 48 52 55], 384-768 [0 52 57 60]", true },
        { "move stopped at its own pitch", "0-384 [36 48 49 55]", move (0, 49, 48), "0-384 [36 48 49 55]", false },
        { "move to the same pitch", twoChords, move (1, 52, 52), twoChords, false },
        { "move a pitch not in the chord", twoChords, move (1, 50, 53), twoChords, false },
        { "move in a chord out of range", twoChords, move (2, 45, 47), twoChords, false },
        { "move in chord -1", twoChords, move (-1, 36, 38), twoChords, false },

        { "push up, target below the note", twoChords, push (1, 52, true, 50), "0-384 [36 48 52 55], 384-768 [45 53 57 60]", true },
        { "push up, target at the note", twoChords, push (1, 52, true, 52), "0-384 [36 48 52 55], 384-768 [45 53 57 60]", true },
        { "push up past the neighbour", twoChords, push (1, 52, true, 58), "0-384 [36 48 52 55], 384-768 [45 57 58 60]", true },
        { "push up stops below the next note", twoChords, push (1, 52, true, 70), "0-384 [36 48 52 55], 384-768 [45 57 59 60]", true },
        { "push down stops above the next note", twoChords, push (1, 60, false, 40), "0-384 [36 48 52 55], 384-768 [45 52 53 57]", true },
        { "push down past the neighbour", twoChords, push (1, 60, false, 55), "0-384 [36 48 52 55], 384-768 [45 52 55 57]", true },
        { "push down past the lowest", twoChords, push (1, 52, false, 20), "0-384 [36 48 52 55], 384-768 [20 45 57 60]", true },
        { "push the highest up", twoChords, push (1, 60, true, 70), twoChords, false },
        { "push the lowest down", twoChords, push (1, 45, false, 30), twoChords, false },
        { "push a pitch not in the chord", twoChords, push (1, 50, true, 70), twoChords, false },
        { "push in a chord out of range", twoChords, push (5, 45, true, 50), twoChords, false },
        { "an edit whose notes vanish when tidied changes nothing", "0-1 [36 48]", push (0, 48, false, -6), "0-1 [36 48]", false },
    };

    // Each case gets its own model and recorder, so no edit or message carries over between cases.
    for (const auto& c : cases)
    {
        Editing e (c.progression);
        testenv::MessageRecorder recorder (e.model);

        EXPECT_EQ (c.action (e.model), c.expected) << c.name;

        // Posted messages reach the recorder only once delivered here.
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_EQ (recorder.messages, c.sends ? juce::StringArray ("cpmChordProgressionUpdatePartial") : juce::StringArray()) << c.name;

        if (c.sends)
        {
            // ASSERT, so getTrack(0) is never read from a file without tracks.
            ASSERT_EQ (e.model.transformedMidiFile.getNumTracks(), 1) << c.name;
            EXPECT_EQ (e.model.transformedMidiFile.getTimeFormat(), 96) << c.name;
            EXPECT_EQ (describe (*e.model.transformedMidiFile.getTrack (0)), c.expected) << c.name;
        }
    }
}

// Upper notes above 103 have no room two octaves up as note bytes: they must neither wrap
// to a low note (which would become the bass) nor leave 0..127.
TEST (ChordEditing, UpperNotesAbove103NeitherWrapNorLeaveMidiRange)
{
    // The second chord's upper notes sit above 103, the highest note that fits a note byte two
    // octaves up.
    const char* const progression = "0-384 [36 48 52 55], 384-768 [80 96 110 115]";

    {
        // Editing the other chord leaves the high one as it was.
        Editing e (progression);
        // Inverting the low chord leaves the high chord unchanged, with no wrapped or clamped
        // notes.
        e.model.changeChordAtRelativePosition (0.25, "Invert up");
        EXPECT_EQ (describe (e.model.transformedSequence), "0-384 [36 52 55 60], 384-768 [80 96 110 115]");
    }

    {
        // After the common octave drop the top note would be 139: that chord's upper notes go an octave lower.
        Editing e ("0-384 [36 48 52 55], 384-768 [100 115 127]");
        // The low chord's bass goes 36 to 48, and its upper notes rise to 60 64 67 to stay an
        // octave clear of it.
        e.model.changeChordAtRelativePosition (0.25, "Bass note one octave up");
        EXPECT_EQ (describe (e.model.transformedSequence), "0-384 [48 60 64 67], 384-768 [100 115 127]");
    }

    {
        // Lowered to fit, an upper note would fall below the new bass 102: it stays above it.
        Editing e ("0-384 [36 38 41], 384-768 [90 95 118]");
        // With the bass at 102, the upper notes 90 and 95 rise an octave to 102 and 107, kept
        // above the bass, while 118 stays.
        e.model.changeChordAtRelativePosition (0.75, "Bass note one octave up");
        EXPECT_EQ (describe (e.model.transformedSequence), "0-384 [36 62 65], 384-768 [102 107 118]");
    }

    // The high chord edited: its upper notes keep their place where the commands let them.
    struct Case { const char* command; const char* expected; };
    // Each command runs on the high chord at x = 0.75, its start tick 384 lying in the second half
    // of the 768-tick progression.
    const Case cases[] = {
        { "Transpose", "0-384 [36 48 52 55], 384-768 [80 96 110 115]" },
        { "Invert up", "0-384 [36 48 52 55], 384-768 [80 103 110 115]" },
        { "Invert down", "0-384 [36 48 52 55], 384-768 [80 96 103 110]" },
        { "Chord one octave up", "0-384 [36 48 52 55], 384-768 [80 103]" },
        { "Chord one octave down", "0-384 [36 60 64 67], 384-768 [80 96 110 115]" },
        { "Bass note one octave up", "0-384 [36 60 64 67], 384-768 [92 108 122 127]" },
        { "Bass note one octave down", "0-384 [36 48 52 55], 384-768 [68 96 110 115]" },
        { "C", "0-384 [36 48 52 55], 384-768 [48 96 110 115]" },
        { "A m7", "0-384 [36 48 52 55], 384-768 [57 105 108 112 115]" },
        { "G 13", "0-384 [36 48 52 55], 384-768 [55 103 107 110 113 115]" },
        { "H 7", "0-384 [36 48 52 55], 384-768 [80 95 99 102 105]" },
    };

    // A fresh model per command, so the cases do not build on each other.
    for (const auto& c : cases)
    {
        Editing e (progression);
        e.model.changeChordAtRelativePosition (0.75, c.command);
        EXPECT_EQ (describe (e.model.transformedSequence), c.expected) << c.command;
    }
}

TEST (ChordEditing, TellsTheListenersOnlyWhileTheGeneratorLetsMessagesOut)
{
    Editing e (twoChords);
    testenv::MessageRecorder recorder (e.model);
    // Edits still apply while messages are off; only the notification is held back.
    e.generator.messagesEnabled = false;

    e.model.changeChordAtRelativePosition (0.75, "Invert up");
    e.model.moveNoteInChord (0, 48, 50);
    e.model.pushNoteInChord (0, 50, true, 53);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_TRUE (recorder.messages.isEmpty());
    // Invert up changed chord 1. In chord 0, 48 moved to 50, and pushing 50 up to 53 took it past
    // 52, giving 36 52 53 55.
    EXPECT_EQ (describe (e.model.transformedSequence), "0-384 [36 52 53 55], 384-768 [45 57 60 64]");

    e.generator.messagesEnabled = true;
    // Only this edit is reported: the three earlier edits post nothing even after messages are
    // re-enabled.
    e.model.moveNoteInChord (0, 53, 54);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (recorder.messages, juce::StringArray ("cpmChordProgressionUpdatePartial"));
}

TEST (ChordEditing, OnlyAChordMenuEditEmptiesTheAppliedChanges)
{
    Editing e (twoChords);
    // Seeds appliedChanges with one entry, so it can be seen whether an edit empties it.
    e.model.appliedChanges.add (ChordProgressionModel::addedDedicatedBassText);

    e.model.moveNoteInChord (1, 52, 53);
    e.model.pushNoteInChord (1, 53, true, 58);
    // Moving and pushing notes leave appliedChanges as it was.
    EXPECT_EQ (e.model.appliedChanges.size(), 1);

    // A chord-menu command empties it even when, as with "Transpose", it changes no pitch.
    e.model.changeChordAtRelativePosition (0.0, "Transpose");
    EXPECT_TRUE (e.model.appliedChanges.isEmpty());
}
