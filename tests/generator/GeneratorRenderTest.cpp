#include "generator/RenderFixture.h"

#include <set>
#include <thread>

#include "core/MidiFileRecorder.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "sound/SynthAudioSource.h"
#include "storage/LoadSave.h"
#include "storage/PageFixtures.h"
#include "support/MessageRecorder.h"
#include "tools/MidiTools.h"

using testenv::MessageRecorder;

class GeneratorRender : public RenderFixture
{
protected:
    // The notes of the file that start at tick, ascending.
    static std::vector<int> pitchesStartingAt (const juce::Array<Note>& notes, int tick)
    {
        std::vector<int> pitches;
        for (const auto& n : notes)
            if (n.start == tick)
                pitches.push_back (n.pitch);
        return pitches;
    }

    // The events of the first track that are neither notes nor meta events.
    static juce::Array<juce::MidiMessage> otherEventsOf (const juce::MidiFile& file)
    {
        juce::Array<juce::MidiMessage> events;
        if (file.getNumTracks() > 0)
            for (const auto* holder : *file.getTrack (0))
                if (! holder->message.isNoteOnOrOff() && ! holder->message.isMetaEvent())
                    events.add (holder->message);
        return events;
    }

    static std::vector<Chord> fourBars (std::vector<std::vector<int>> chords)
    {
        std::vector<Chord> result;
        for (size_t i = 0; i < chords.size(); ++i)
            result.push_back ({ (int) i * 384, (int) (i + 1) * 384, chords[i] });
        return result;
    }
};

// Chords without a bass come back note for note, each with one bass below it that
// lasts as long as the chord and has the chord's root.
TEST_F (GeneratorRender, ChordsPageAddsOneBassBelowEveryChord)
{
    struct Case { const char* name; std::vector<Chord> chords; std::vector<int> roots; };
    const Case cases[] = {
        { "root position", fourBars ({ { 48, 52, 55 }, { 45, 48, 52 }, { 53, 57, 60 }, { 55, 59, 62 } }), { 0, 9, 5, 7 } },
        { "inversions", fourBars ({ { 52, 55, 60 }, { 57, 60, 64 }, { 60, 65, 69 }, { 59, 62, 67 } }), { 0, 9, 5, 7 } },
        { "uneven lengths", { { 0, 192, { 50, 53, 57 } }, { 192, 960, { 55, 59, 62 } }, { 960, 1536, { 48, 52, 55 } } }, { 2, 7, 0 } },
        // A sequencer that starts with one note waits for more and then plays early.
        { "single notes and a dyad", fourBars ({ { 60 }, { 57, 60, 64 }, { 65 }, { 62, 67 } }), { 0, 9, 5, 2 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto preset = render (BuiltInPages::chords(), c.chords);
        const auto notes = notesOf (preset->midiFile);
        size_t expectedCount = 0;

        for (size_t i = 0; i < c.chords.size(); ++i)
        {
            const auto& chord = c.chords[i];
            auto pitches = pitchesStartingAt (notes, chord.start);
            ASSERT_EQ (pitches.size(), chord.notes.size() + 1) << describe (notes);

            const int bass = pitches.front();
            EXPECT_LT (bass, chord.notes.front());
            EXPECT_EQ (bass % 12, c.roots[i]);
            EXPECT_EQ (std::vector<int> (pitches.begin() + 1, pitches.end()), chord.notes);

            for (const auto& n : notes)
                if (n.start == chord.start)
                    EXPECT_EQ (n.end, chord.end) << n.pitch;

            expectedCount += pitches.size();
        }

        EXPECT_EQ ((size_t) notes.size(), expectedCount) << describe (notes);
    }
}

// Where the next chord's note-ons come before the last chord's note-offs at the same tick,
// the notes the two chords share still sound in the next chord: the input releases every
// note a tick early.
TEST_F (GeneratorRender, SharedNotesSoundOnIntoTheNextChord)
{
    const std::vector<Chord> chords = { { 0, 384, { 48, 52, 55 } }, { 384, 768, { 52, 55, 60 } } };
    juce::MidiMessageSequence sequence;

    for (const auto& chord : chords)
        for (int note : chord.notes)
            sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (chord.start));

    for (const auto& chord : chords)
        for (int note : chord.notes)
            sequence.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0).withTimeStamp (chord.end));

    sequence.updateMatchedPairs();
    auto preset = makePreset (BuiltInPages::chords());
    renderPreset (*preset, sequence);
    const auto notes = notesOf (preset->midiFile);

    for (const auto& chord : chords)
    {
        auto pitches = pitchesStartingAt (notes, chord.start);
        ASSERT_EQ (pitches.size(), chord.notes.size() + 1) << describe (notes);
        EXPECT_EQ (std::vector<int> (pitches.begin() + 1, pitches.end()), chord.notes) << describe (notes);
    }
}

// The dedicated bass render writes, at every tick, each note-off before any note-on, so
// that the chord transformation, which pairs the notes again after moving them, gives a
// pitch that ends and starts again at one tick two notes of their own lengths.
TEST_F (GeneratorRender, DedicatedBassEndsEveryNoteOfATickBeforeItStartsOne)
{
    struct Case { const char* name; std::vector<Chord> chords; };
    const Case cases[] = {
        { "shared upper notes", fourBars ({ { 48, 52, 55 }, { 52, 55, 60 }, { 52, 55, 59 }, { 48, 52, 55 } }) },
        { "the same root again", fourBars ({ { 48, 52, 55 }, { 48, 53, 55 }, { 48, 52, 55 }, { 48, 53, 57 } }) },
        { "a chord on the bass before it", fourBars ({ { 50, 53, 57 }, { 38, 43, 47 }, { 43, 47, 50 }, { 36, 40, 43 } }) },
        { "uneven lengths", { { 0, 96, { 48, 52, 55 } }, { 96, 288, { 48, 52, 55, 60 } }, { 288, 768, { 52, 55, 60 } }, { 768, 1536, { 48, 52, 55 } } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto chords = sequenceOf (c.chords);
        const auto rendered = generator().renderDedicatedBass (fileOf (chords), chords);

        juce::String events;
        for (const auto* holder : rendered)
            if (holder->message.isNoteOnOrOff())
                events << (holder->message.isNoteOn() ? "on " : "off ") << holder->message.getNoteNumber() << "@"
                       << holder->message.getTimeStamp() << " ";

        std::set<double> startsSoFar;
        std::set<std::pair<double, int>> ends, starts;

        for (const auto* holder : rendered)
        {
            const auto& m = holder->message;

            if (m.isNoteOn())
            {
                startsSoFar.insert (m.getTimeStamp());
                starts.insert ({ m.getTimeStamp(), m.getNoteNumber() });
            }
            else if (m.isNoteOff())
            {
                EXPECT_EQ (startsSoFar.count (m.getTimeStamp()), 0u) << "note-off " << m.getNoteNumber() << " at "
                                                                     << m.getTimeStamp() << " after a note-on there: " << events;
                ends.insert ({ m.getTimeStamp(), m.getNoteNumber() });
            }
        }

        // The case has a pitch that ends and starts again at one tick.
        EXPECT_TRUE (std::any_of (ends.begin(), ends.end(), [&starts] (const auto& end) { return starts.count (end) > 0; })) << events;

        // Paired again, every note ends after it starts and no note-off is left over.
        const auto paired = MidiTools::withMatchedPairs (rendered);
        int noteOns = 0, noteOffs = 0;

        for (const auto* holder : paired)
        {
            noteOffs += holder->message.isNoteOff() ? 1 : 0;

            if (! holder->message.isNoteOn())
                continue;

            ++noteOns;
            ASSERT_NE (holder->noteOffObject, nullptr) << events;
            EXPECT_GT (holder->noteOffObject->message.getTimeStamp(), holder->message.getTimeStamp())
                << holder->message.getNoteNumber() << " at " << holder->message.getTimeStamp() << ": " << events;
        }

        EXPECT_GT (noteOns, 0);
        EXPECT_EQ (noteOffs, noteOns) << events;
    }
}

// Chords that have a bass of their own (where transformation 20 leaves it) come back
// unchanged; the page without the bass plays them without it, and plays triads as they are.
TEST_F (GeneratorRender, PagesOverChordsWithAndWithoutBass)
{
    const auto withBass = fourBars ({ { 36, 48, 52, 55 }, { 33, 48, 52, 57 }, { 38, 50, 53, 57 }, { 43, 50, 55, 59 } });
    const auto triads = fourBars ({ { 48, 52, 55 }, { 45, 48, 52 }, { 53, 57, 60 }, { 55, 59, 62 } });

    auto expectedNotes = [] (const std::vector<Chord>& chords, size_t firstNote)
    {
        juce::Array<Note> notes;
        for (const auto& chord : chords)
            for (size_t k = firstNote; k < chord.notes.size(); ++k)
                notes.add ({ chord.start, chord.end, chord.notes[k] });
        return notes;
    };

    struct Case { const char* name; juce::String page; std::vector<Chord> chords; juce::Array<Note> expected; };
    const Case cases[] = {
        { "Chords, own bass", BuiltInPages::chords(), withBass, expectedNotes (withBass, 0) },
        { "without bass, own bass", BuiltInPages::chordsWithoutBass(), withBass, expectedNotes (withBass, 1) },
        { "without bass, triads", BuiltInPages::chordsWithoutBass(), triads, expectedNotes (triads, 0) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (describe (notesOf (render (c.page, c.chords)->midiFile)), describe (c.expected)) << c.name;
}

// Input notes 0 to 11 switch pages: a chord note there is played an octave up (once, where
// the chord holds that pitch already), and every chord after it still sounds.
TEST_F (GeneratorRender, ChordNotesBelowTwelveSoundAnOctaveUp)
{
    struct Case { const char* name; std::vector<std::vector<int>> chords, expected; };
    const Case cases[] = {
        { "a bass at 4 in the second chord", { { 36, 48, 52, 55 }, { 4, 48, 52, 57 }, { 38, 50, 53, 57 }, { 43, 50, 55, 59 } },
          { { 36, 48, 52, 55 }, { 16, 48, 52, 57 }, { 38, 50, 53, 57 }, { 43, 50, 55, 59 } } },
        { "a chord wholly below 12", { { 36, 48, 52, 55 }, { 0, 4, 7 }, { 41, 53, 57, 60 } },
          { { 36, 48, 52, 55 }, { 12, 16, 19 }, { 41, 53, 57, 60 } } },
        { "a low note whose octave the chord holds", { { 5, 17, 21, 24 }, { 43, 50, 55, 59 } }, { { 17, 21, 24 }, { 43, 50, 55, 59 } } },
        { "the lowest notes of all", { { 11, 23, 26, 30 }, { 0, 24, 28, 31 } }, { { 23, 26, 30 }, { 12, 24, 28, 31 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Array<Note> expected;
        for (const auto& chord : fourBars (c.expected))
            for (int note : chord.notes)
                expected.add ({ chord.start, chord.end, note });

        // Without an input transformation the page plays every chord note for note.
        const auto notes = notesOf (render (BuiltInPages::chords(), fourBars (c.chords), "")->midiFile);
        EXPECT_EQ (describe (notes), describe (expected));
    }
}

// The render plays at the generator's tempo: whatever the tempo, the notes land on the
// same ticks, and the render's model keeps the generator's timing afterwards.
TEST_F (GeneratorRender, NotesLandOnTheirTicksAtEveryTempo)
{
    const auto chords = fourBars ({ { 48, 52, 55 }, { 45, 48, 52 }, { 53, 57, 60 }, { 55, 59, 62 } });
    generator().bpm = 120.0;
    const auto reference = describe (notesOf (render (BuiltInPages::chords(), chords)->midiFile));

    for (double bpm : { 60.0, 90.0, 137.5, 240.0, 0.0 })
    {
        generator().bpm = bpm;
        const double tempo = bpm > 0.0 ? bpm : 120.0;   // no tempo plays at 120
        EXPECT_EQ (describe (notesOf (render (BuiltInPages::chords(), chords)->midiFile)), reference) << bpm;
        auto& rendered = renderModel();
        EXPECT_DOUBLE_EQ (rendered.tickClock.tempo(), tempo);
        EXPECT_DOUBLE_EQ (rendered.tickClock.samplesPerTick(), rendered.tickClock.sampleRate() * 60.0 / tempo / 96.0);
        EXPECT_DOUBLE_EQ (rendered.tickClock.samplesPerGeneratorTick, rendered.tickClock.samplesPerTick());
        EXPECT_DOUBLE_EQ (rendered.tickClock.quartersPerSample(), tempo / (rendered.tickClock.sampleRate() * 60.0));
    }
}

TEST_F (GeneratorRender, EmptyProgressionGivesAnEmptyTrackOfOneBar)
{
    const auto preset = render (BuiltInPages::chords(), {});

    ASSERT_EQ (preset->midiFile.getNumTracks(), 1);
    EXPECT_TRUE (notesOf (preset->midiFile).isEmpty());
    EXPECT_TRUE (preset->chordChanges.isEmpty());
    EXPECT_EQ (preset->generationLength, 384);
    EXPECT_TRUE (preset->isDataGenerated);
}

// The render covers the progression with whole bars of its time signature.
TEST_F (GeneratorRender, RenderLengthIsWholeBars)
{
    // The preset's own "NumberOfBeats" counts here, not the product's measuring.
    model->variables.setInt ("alwaysCalculateNumberOfBeatsAutomatically", 0);

    struct Case { int numerator, denominator, end, length; };
    const Case cases[] = {
        { 4, 4, 1536, 1536 },
        { 4, 4, 1537, 1920 },
        { 4, 4, 100, 384 },
        { 3, 4, 400, 576 },
        { 6, 8, 288, 288 },
        { 7, 8, 337, 672 },
        { 0, 4, 400, 768 },     // no usable signature: 4/4
        { 4, 0, 400, 768 },
    };

    for (const auto& c : cases)
    {
        generator().chordProgressionModel.numerator = c.numerator;
        generator().chordProgressionModel.denominator = c.denominator;
        const auto preset = render (BuiltInPages::chords(), { { 0, c.end, { 48, 52, 55 } } });

        EXPECT_EQ (preset->generationLength, c.length) << c.numerator << "/" << c.denominator << " " << c.end;
        const auto events = otherEventsOf (preset->midiFile);
        ASSERT_EQ (events.size(), 2);
        EXPECT_EQ (events[1].getTimeStamp(), c.length - 1);
    }
}

// A chord far beyond any sensible length neither overflows the tick and sample counts nor
// renders for ever: the render stops after its longest length, with the chords before it.
// That length is the longest progression's, 1024 bars of 4/4, in every time signature.
TEST_F (GeneratorRender, AFarAwayChordIsCutAtTheLongestRender)
{
    const int far = 1 << 28;
    const int longest = 1024 * 384;

    for (const auto& [numerator, denominator] : { std::pair<int, int> { 4, 4 }, std::pair<int, int> { 1, 4 }, std::pair<int, int> { 6, 8 } })
    {
        generator().chordProgressionModel.numerator = numerator;
        generator().chordProgressionModel.denominator = denominator;
        const auto preset = render (BuiltInPages::chords(), { { 0, 384, { 48, 52, 55 } }, { far, far + 384, { 50, 53, 57 } } });
        const auto where = juce::String (numerator) + "/" + juce::String (denominator);

        EXPECT_EQ (preset->generationLength, longest) << where;
        const auto notes = notesOf (preset->midiFile);
        ASSERT_FALSE (notes.isEmpty()) << where;
        for (const auto& note : notes)
        {
            EXPECT_LT (note.end, longest) << where;
            EXPECT_TRUE (note.pitch == 48 || note.pitch == 52 || note.pitch == 55 || note.pitch < 48) << where << ": " << note.pitch;
        }
    }
}

// Two events close the render at its last two ticks, so that hosts see whole bars.
TEST_F (GeneratorRender, EndMarkersSitOnTheLastTwoTicks)
{
    struct Case { int hostType; juce::MidiMessage first, last; };
    const Case cases[] = {
        { (int) juce::PluginHostType::UnknownHost, juce::MidiMessage::pitchWheel (1, 8194), juce::MidiMessage::pitchWheel (1, 8192) },
        { (int) juce::PluginHostType::Reaper, juce::MidiMessage::pitchWheel (1, 8194), juce::MidiMessage::pitchWheel (1, 8192) },
        { (int) juce::PluginHostType::FruityLoops, juce::MidiMessage::controllerEvent (1, 105, 1), juce::MidiMessage::controllerEvent (1, 105, 0) },
    };

    for (const auto& c : cases)
    {
        model->hostType = c.hostType;

        for (int bars : { 1, 3 })
        {
            std::vector<Chord> chords;
            for (int b = 0; b < bars; ++b)
                chords.push_back ({ b * 384, (b + 1) * 384, { 48, 52, 55 } });

            const auto events = otherEventsOf (render (BuiltInPages::chords(), chords)->midiFile);
            const int n = bars * 384;

            ASSERT_EQ (events.size(), 2) << c.hostType;
            EXPECT_EQ (events[0].getDescription(), c.first.getDescription());
            EXPECT_EQ (events[1].getDescription(), c.last.getDescription());
            EXPECT_EQ (events[0].getTimeStamp(), n - 2);
            EXPECT_EQ (events[1].getTimeStamp(), n - 1);
        }
    }
}

// One record per chord start, with its movements against the chord before it in time
// (the last one before the first); positions follow the speed factor.
TEST_F (GeneratorRender, ChordChangesOfASmallProgression)
{
    // The preset's own "NumberOfBeats" counts here, not the product's measuring.
    model->variables.setInt ("alwaysCalculateNumberOfBeatsAutomatically", 0);

    struct Expected { int position, lowest; std::vector<int> notes; int lowestMovement; std::vector<int> movements; int previous; };
    struct Case { const char* name; double speed; std::vector<Chord> chords; std::vector<Expected> expected; int length; };

    const std::vector<Chord> three = { { 0, 384, { 55, 48, 52 } }, { 384, 768, { 41, 53, 57, 60 } }, { 768, 1152, { 43, 55, 59 } } };
    const Case cases[] = {
        { "speed 1", 1.0, three,
          { { 0, 48, { 48, 52, 55 }, 5, { 5, -3, -4 }, 0 },
            { 384, 41, { 41, 53, 57, 60 }, -7, { -7, 1, 2, 5 }, 0 },
            { 768, 43, { 43, 55, 59 }, 2, { 2, 2, 2 }, 384 } }, 1152 },
        { "speed 2", 2.0, three,
          { { 0, 48, { 48, 52, 55 }, 5, { 5, -3, -4 }, 0 },
            { 768, 41, { 41, 53, 57, 60 }, -7, { -7, 1, 2, 5 }, 0 },
            { 1536, 43, { 43, 55, 59 }, 2, { 2, 2, 2 }, 768 } }, 2304 },
        { "one chord", 1.0, { { 0, 384, { 50, 53, 57 } } },
          { { 0, 50, { 50, 53, 57 }, 0, { 0, 0, 0 }, 0 } }, 384 },
        // 96 and 97 both become 24 at a quarter of the speed: one chord.
        { "speed 0.25", 0.25, { { 0, 96, { 48 } }, { 96, 384, { 52 } }, { 97, 384, { 55, 52 } } },
          { { 0, 48, { 48 }, -4, { -4 }, 0 },
            { 24, 52, { 52, 55 }, 4, { 4, 7 }, 0 } }, 96 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        generator().speedModificator = c.speed;
        const auto preset = render (BuiltInPages::chords(), c.chords);

        EXPECT_EQ (preset->generationLength, c.length);
        EXPECT_EQ (preset->generationTimeFormat, 96);
        ASSERT_EQ ((size_t) preset->chordChanges.size(), c.expected.size());

        for (size_t k = 0; k < c.expected.size(); ++k)
        {
            const auto& actual = preset->chordChanges.getReference ((int) k);
            const auto& e = c.expected[k];
            EXPECT_EQ (actual.position, e.position) << k;
            EXPECT_EQ (actual.lowestNote, e.lowest) << k;
            EXPECT_EQ (std::vector<int> (actual.notes.begin(), actual.notes.end()), e.notes) << k;
            EXPECT_EQ (actual.lowestNoteMovement, e.lowestMovement) << k;
            EXPECT_EQ (std::vector<int> (actual.noteMovements.begin(), actual.noteMovements.end()), e.movements) << k;
            EXPECT_EQ (actual.previousPosition, e.previous) << k;
        }
    }
}

// A progression shorter than the quarter notes the preset needs is laid out again.
TEST_F (GeneratorRender, ProgressionRepeatsForLongPresets)
{
    // The preset's own "NumberOfBeats" counts here, not the product's measuring.
    model->variables.setInt ("alwaysCalculateNumberOfBeatsAutomatically", 0);

    struct Case { const char* beats; double speed; int length; int copies; };
    const Case cases[] = {
        { "32", 1.0, 3072, 2 },     // 16 quarters present, 32 needed
        { "32", 2.0, 3072, 1 },     // 16 needed at double speed
        { "40", 1.0, 4608, 3 },
        { "1", 1.0, 1536, 1 },
    };

    const auto chords = fourBars ({ { 48, 52, 55 }, { 45, 48, 52 }, { 53, 57, 60 }, { 55, 59, 62 } });

    for (const auto& c : cases)
    {
        generator().speedModificator = c.speed;
        auto preset = makePreset (BuiltInPages::chords());
        preset->variablesFromScript.set ("NumberOfBeats", c.beats);
        const auto sequence = sequenceOf (chords);
        renderPreset (*preset, sequence);

        EXPECT_EQ (preset->generationLength, c.length) << c.beats << " " << c.speed;
        EXPECT_EQ (preset->chordChanges.size(), 4 * c.copies) << c.beats << " " << c.speed;
        EXPECT_EQ (notesOf (preset->midiFile).size(), 16 * c.copies) << c.beats << " " << c.speed;
    }
}

// The quarter notes a preset needs come from its "NumberOfBeats" or, where the product
// or the preset asks for it, from the longest active pattern of its page (rounded up to
// whole bars of four with the product setting 2). One bar of 3/4 holds three quarters,
// so the number of copies shows the count: 5 quarters two copies, 7 or 8 three.
TEST_F (GeneratorRender, BeatsAreReadOrMeasuredFromTheLongestPattern)
{
    // The "Chords" page with its one-quarter pattern stretched to the given number of quarters.
    const auto source = LoadSave::convertDatastringToString (BuiltInPages::chords().removeCharacters (" "));
    const juce::String oneQuarter ("length=\"1\" weight");
    ASSERT_TRUE (source.contains (oneQuarter));

    auto pageOfQuarters = [&] (int quarters)
    {
        const auto stretched = source.replace (oneQuarter, "length=\"" + juce::String (quarters) + "\" weight");
        return LoadSave::convertStringToDatastring (stretched, "txp1");
    };

    struct Case { const char* name; int always; bool allowed; const char* beats; int quarters; int copies; };
    const Case cases[] = {
        { "read", 0, true, "1", 7, 1 },
        { "read, more than the bar", 0, true, "7", 5, 3 },
        { "always measured", 1, true, "1", 5, 2 },
        { "always measured, whole fours", 2, true, "1", 5, 3 },
        { "always, but not allowed: read", 2, false, "5", 7, 2 },
        { "none given: measured", 0, true, "0", 7, 3 },
        { "none given, not allowed: four", 0, false, "x", 7, 2 },
    };

    generator().chordProgressionModel.numerator = 3;
    generator().chordProgressionModel.denominator = 4;

    for (const auto& c : cases)
    {
        model->variables.setInt ("alwaysCalculateNumberOfBeatsAutomatically", c.always);
        auto preset = makePreset (pageOfQuarters (c.quarters));
        preset->variablesFromScript.set ("NumberOfBeats", c.beats);
        preset->isAllowedToCalculateNumberOfBeatsRequiredByPatch = c.allowed;
        const auto sequence = sequenceOf ({ { 0, 288, { 48, 52, 55 } } });
        renderPreset (*preset, sequence);

        EXPECT_EQ (preset->generationLength, 288 * c.copies) << c.name;
        EXPECT_EQ (preset->chordChanges.size(), c.copies) << c.name;
    }
}

// The generator's velocity choice sets every input velocity, except for the "Chords"
// preset, which always plays at 100.
TEST_F (GeneratorRender, VelocityChoiceReachesEveryNote)
{
    struct Case { const char* name; int choice; int expected; };
    const Case cases[] = {
        { "Chords", 90, 100 },
        { "Piano 3", 90, 90 },
        { "Piano 3", 0, 100 },
        { "Piano 3", 300, 44 },   // the low 8 bits of 300
    };

    const auto chords = fourBars ({ { 48, 52, 55 }, { 45, 48, 52 } });

    for (const auto& c : cases)
    {
        generator().velocityInputChoice = c.choice;
        auto preset = makePreset (BuiltInPages::chords(), c.name);
        auto sequence = sequenceOf (chords);
        renderPreset (*preset, sequence);

        int noteOns = 0;
        for (const auto* holder : *preset->midiFile.getTrack (0))
            if (holder->message.isNoteOn())
            {
                ++noteOns;
                EXPECT_EQ (holder->message.getVelocity(), c.expected) << c.name << " " << c.choice;
            }
        EXPECT_EQ (noteOns, 8) << c.name << " " << c.choice;
    }
}

TEST_F (GeneratorRender, TrackIsNamedAfterThePresetWithoutSlashes)
{
    auto preset = makePreset (BuiltInPages::chords(), "Keys/Soft\\Warm 2");
    const auto sequence = sequenceOf (fourBars ({ { 48, 52, 55 } }));
    renderPreset (*preset, sequence);

    juce::String trackName;
    for (const auto* holder : *preset->midiFile.getTrack (0))
        if (holder->message.isTrackNameEvent())
            trackName = holder->message.getTextFromTextMetaEvent();

    EXPECT_EQ (trackName, "Keys Soft Warm 2");
}

// The render tells the preset's listeners, while the generator lets messages out, and
// leaves the plug-in's render flags as it found them.
TEST_F (GeneratorRender, AnnouncesTheNewMidiAndRestoresTheFlags)
{
    for (bool enabled : { true, false })
    {
        for (int renderActive : { 0, 1 })
        {
            model->offlineRenderActive = renderActive;
            generator().messagesEnabled = true;
            auto preset = makePreset (BuiltInPages::chords());
            preset->setIsDataGenerated (false, true);
            MessageRecorder messages (*preset);
            generator().messagesEnabled = enabled;

            const auto sequence = sequenceOf (fourBars ({ { 48, 52, 55 } }));
            generator().generateMidiDataForPatch (preset.get(), fileOf (sequence), sequence);
            EXPECT_TRUE (testenv::deliverPostedMessages());

            EXPECT_EQ (messages.count (PatchModel::newMidiFileMessage), enabled ? 1 : 0);
            EXPECT_EQ (messages.count (PatchModel::generatedDataChangedMessage), enabled ? 1 : 0);
            EXPECT_TRUE (preset->isDataGenerated);
            EXPECT_EQ (model->offlineRenderActive, renderActive);
            EXPECT_FALSE (model->offlineRendering.load());
        }
    }
}

TEST_F (GeneratorRender, SmpteFileRendersNothing)
{
    auto preset = makePreset (BuiltInPages::chords());
    preset->setIsDataGenerated (false, true);
    const auto sequence = sequenceOf (fourBars ({ { 48, 52, 55 } }));
    auto file = fileOf (sequence);
    file.setSmpteTimeFormat (25, 40);

    generator().generateMidiDataForPatch (preset.get(), file, sequence);

    EXPECT_EQ (preset->midiFile.getNumTracks(), 0);
    EXPECT_FALSE (preset->isDataGenerated);
    EXPECT_TRUE (preset->chordChanges.isEmpty());
}

// The render does not sound: the preview synthesiser gets none of its notes.
TEST_F (GeneratorRender, PreviewSynthesiserHearsNothing)
{
    auto& collector = model->synthAudioSource->midiCollector;
    collector.reset (44100.0);

    const auto preset = render (BuiltInPages::chords(), fourBars ({ { 48, 52, 55 }, { 45, 48, 52 } }));
    ASSERT_FALSE (notesOf (preset->midiFile).isEmpty());

    juce::MidiBuffer queued;
    collector.removeNextBlockOfMessages (queued, 1 << 20);
    EXPECT_EQ (queued.getNumEvents(), 0);
}
