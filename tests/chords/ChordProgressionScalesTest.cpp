/*
 * Checks how the chord progression model groups a MIDI sequence into chords, ranks scales for them
 * and applies the best one to the generator's scale. Expected rankings come from suggestionsFor,
 * which hands explicit chord lists straight to the scale model. A match therefore shows which
 * grouping the model used, rather than testing the ranking itself. Where a different grouping
 * would rank otherwise, the test also shows the result is not that one. Further tests cover the
 * fallback to the original progression on a null sequence, sequences without a sounding note-on,
 * the warning when nothing fits, and which setting values lock the scale.
 */
#include <gtest/gtest.h>

#include "chords/ChordProgressionModelFixture.h"
#include "chords/ChordsTestSupport.h"
#include "harmony/ScaleModel.h"

namespace
{
using chordmodel::sequenceOf;

using Chords = std::vector<std::vector<int>>;

// What the scale model suggests for these chords, one after the other.
juce::StringArray suggestionsFor (const ScaleModel& scale, const Chords& chords)
{
    juce::Array<int> positions;
    juce::Array<juce::Array<int>> notes;
    for (size_t i = 0; i < chords.size(); ++i)
    {
        // Each chord gets its own position 384 ticks after the one before, so three chords sit at
        // 0, 384 and 768; notes are kept in the order given.
        positions.add ((int) i * 384);
        juce::Array<int> chord;
        for (int n : chords[i])
            chord.add (n);
        notes.add (chord);
    }
    return scale.getSuggestedScalesForChords (positions, notes, false);
}

// C and F major, each sounding from 20 to 60, stored F first although C starts earlier:
// the F notes were moved from 0 to 40 in place, as the chord lane moves notes.
juce::MidiMessageSequence unsortedCAndF()
{
    auto s = sequenceOf ({ { 65, 0, 60 }, { 69, 0, 60 }, { 72, 0, 60 }, { 60, 20, 60 }, { 64, 20, 60 }, { 67, 20, 60 } });
    // Only timestamps are changed, in place and without re-sorting, so the three F note-ons now at
    // 40 stay stored ahead of the C note-ons at 20; events at other times are left alone.
    for (int i = 0; i < s.getNumEvents(); ++i)
        if (s.getEventPointer (i)->message.getTimeStamp() == 0.0)
            s.getEventPointer (i)->message.setTimeStamp (40.0);
    return s;
}

// C, F and G major triads: the plain grouping of a C–F–G progression, reused by several tests.
const Chords cfg { { 60, 64, 67 }, { 65, 69, 72 }, { 67, 71, 74 } };
}

class ChordProgressionScales : public ChordProgressionModelFixture {};

TEST_F (ChordProgressionScales, ChordsAreGroupedByTheirExactTickInStoredOrder)
{
    struct Case
    {
        const char* description;
        juce::MidiMessageSequence sequence;
        Chords groupedHere;
        Chords otherGrouping;   // what a grouping that snaps, sorts or keeps repeats would see; empty: none differs
    };

    // In the first case the lone 60 at tick 0 is its own chord and the notes at tick 1 form
    // another. In the last, the note 70 running from 0 to 0 is left out of the chord.
    const Case cases[] = {
        { "one tick apart: two chords, no snapping",
          sequenceOf ({ { 60, 0, 384 }, { 64, 1, 384 }, { 67, 1, 384 }, { 65, 384, 768 }, { 69, 384, 768 }, { 72, 384, 768 } }),
          { { 60 }, { 60, 64, 67 }, { 65, 69, 72 } },
          { { 60, 64, 67 }, { 65, 69, 72 } } },
        { "stored order, not time order", unsortedCAndF(),
          { { 65, 69, 72, 60, 64, 67 }, { 65, 69, 72 } },
          { { 60, 64, 67 }, { 60, 64, 67, 65, 69, 72 } } },
        { "a chord repeated right away counts once",
          sequenceOf ({ { 60, 0, 384 }, { 64, 0, 384 }, { 67, 0, 384 }, { 60, 384, 768 }, { 64, 384, 768 }, { 67, 384, 768 },
                        { 65, 768, 1152 }, { 69, 768, 1152 }, { 72, 768, 1152 }, { 67, 1152, 1536 }, { 71, 1152, 1536 }, { 74, 1152, 1536 } }),
          cfg, {} },
        { "a note ending at its own start leaves its chord",
          sequenceOf ({ { 60, 0, 384 }, { 64, 0, 384 }, { 67, 0, 384 }, { 70, 0, 0 } }),
          { { 60, 64, 67 } },
          { { 60, 64, 67, 70 } } },
    };

    for (const auto& c : cases)
    {
        const auto result = model().getSuggestedScaleNamesForChordProgression (&c.sequence);

        // Checked first so that the equality below cannot pass by comparing two empty lists.
        EXPECT_FALSE (result.isEmpty()) << c.description;
        EXPECT_EQ (result, suggestionsFor (generatorScale(), c.groupedHere)) << c.description;
        if (! c.otherGrouping.empty())
            EXPECT_NE (result, suggestionsFor (generatorScale(), c.otherGrouping)) << c.description;
    }
}

TEST_F (ChordProgressionScales, WithoutASequenceTheOriginalProgressionIsUsed)
{
    model().originalSequence = sequenceOf ({ { 60, 0, 384 }, { 64, 0, 384 }, { 67, 0, 384 },
                                             { 65, 384, 768 }, { 69, 384, 768 }, { 72, 384, 768 },
                                             { 67, 768, 1152 }, { 71, 768, 1152 }, { 74, 768, 1152 } });
    model().transformedSequence = sequenceOf ({ { 45, 0, 384 }, { 61, 0, 384 }, { 64, 0, 384 },
                                                { 40, 384, 768 }, { 56, 384, 768 }, { 59, 384, 768 } });

    const auto result = model().getSuggestedScaleNamesForChordProgression (nullptr);

    EXPECT_EQ (result, suggestionsFor (generatorScale(), cfg));
    // Shows the null case did not fall back to the transformed sequence, whose A and E major
    // chords rank differently.
    EXPECT_NE (result, model().getSuggestedScaleNamesForChordProgression (&model().transformedSequence));
    EXPECT_EQ (result[0], "C Major");
}

TEST_F (ChordProgressionScales, NoNoteOnGivesNoSuggestion)
{
    juce::MidiMessageSequence onlyOthers;
    // A controller, a note-off and a note-on with velocity 0: none of them counts as a sounding
    // note-on.
    onlyOthers.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100));
    onlyOthers.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (10));
    onlyOthers.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 0).withTimeStamp (20));

    const juce::MidiMessageSequence empty;

    for (const auto* s : std::initializer_list<const juce::MidiMessageSequence*> { &onlyOthers, &empty })
        EXPECT_TRUE (model().getSuggestedScaleNamesForChordProgression (s).isEmpty());
}

TEST_F (ChordProgressionScales, TheBestSuggestionBecomesTheGeneratorsScale)
{
    generatorScale().setFromScaleString ("E Minor");
    model().originalSequence = sequenceOf ({ { 62, 0, 384 }, { 66, 0, 384 }, { 69, 0, 384 },
                                             { 67, 384, 768 }, { 71, 384, 768 }, { 74, 384, 768 },
                                             { 69, 768, 1152 }, { 73, 768, 1152 }, { 76, 768, 1152 } });
    // D, G and A major triads; the ranking is taken before applying, so its top entry can be
    // compared with the scale afterwards.
    const auto expected = model().getSuggestedScaleNamesForChordProgression (nullptr);
    ASSERT_FALSE (expected.isEmpty());

    model().setScaleForOriginalChordProgressionAutomatically();

    EXPECT_EQ (generatorScale().getScaleNameIncludingRoot(), expected[0]);
    EXPECT_EQ (expected[0], "D Major");
    // A successful pick shows no message box.
    EXPECT_TRUE (ui.boxes.isEmpty());
}

TEST_F (ChordProgressionScales, WithoutSuggestionsTheUserIsWarnedAndTheScaleStays)
{
    generatorScale().setFromScaleString ("E Minor");
    // An empty original progression yields no suggestions, which triggers the warning path.
    model().originalSequence.clear();

    model().setScaleForOriginalChordProgressionAutomatically();

    ASSERT_EQ (ui.boxes.size(), 1);
    EXPECT_EQ (ui.boxes[0].title, "Warning");
    EXPECT_EQ (ui.boxes[0].message, "It was not possible to calculate a fitting scale. Please choose a scale manually.");
    EXPECT_EQ (ui.boxes[0].buttons, juce::StringArray ({ "OK" }));
    EXPECT_EQ (ui.boxes[0].icon, juce::MessageBoxIconType::NoIcon);
    EXPECT_FALSE (ui.boxes[0].modal);
    EXPECT_EQ (generatorScale().getScaleNameIncludingRoot(), "E Minor");
}

TEST_F (ChordProgressionScales, OnlyTheValueOneLocksTheScale)
{
    // With the setting never written, the scale is unlocked.
    EXPECT_FALSE (model().isScaleLocked());   // missing

    struct Case { const char* value; bool locked; };
    // Only the exact string 1 locks: leading spaces, repeated digits and words like true do not.
    for (const auto& c : { Case { "1", true }, Case { "0", false }, Case { "", false }, Case { "true", false },
                           Case { " 1", false }, Case { "11", false } })
    {
        plugin->variables.setString (ChordProgressionModel::lockScaleSetting, c.value);
        EXPECT_EQ (model().isScaleLocked(), c.locked) << "'" << c.value << "'";
    }
}
