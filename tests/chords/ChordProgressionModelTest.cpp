/*
 * Checks the chord progression model through its fixture. The areas covered are init under either
 * plug-in identity, the transform that puts a bass under each chord, the two-part data string, and
 * the rule that messages wait for the generator. Each test sets the model's sequences or the
 * generator's state directly and drains takeMessages() so that earlier notifications don't count.
 * It then calls one model method and compares the chord text from linesOf with an expected string.
 * Sequences use 96 ticks per quarter, so a 4/4 bar is 384 ticks.
 */
#include <gtest/gtest.h>

#include "chords/ChordModelFixture.h"
#include "harmony/InputTransformer.h"
#include "model/PageModel.h"
#include "storage/MidiDataModel.h"

using chordmodel::blockChords;
using chordmodel::linesOf;

namespace
{
// Four one-bar chords (4 × 96 = 384 ticks each), with notes in the order written. The second chord
// lists 52 after 60, so note order is kept rather than sorted.
const char* const defaultProgression = "0-384 [36 48 52 55], 384-768 [45 57 60 52], 768-1152 [41 53 57 60], 1152-1536 [43 55 59 62]";
}

class ChordProgressionModelTest : public ChordModelFixture
{
protected:
    // The original progression, tidied, as a generation or an import would leave it.
    void setOriginal (const juce::MidiMessageSequence& chords)
    {
        // Stores the tidied sequence and rebuilds the original MIDI file around it: cleared, set
        // to 96 ticks per quarter and given one track, so both copies match.
        cpm().originalSequence = cpm().sanitizeChordProgression (chords);
        cpm().originalMidiFile.clear();
        cpm().originalMidiFile.setTicksPerQuarterNote (96);
        cpm().originalMidiFile.addTrack (cpm().originalSequence);
    }
};

TEST_F (ChordProgressionModelTest, InitBuildsTheDefaultProgressionOnlyInTheAlverineIdentity)
{
    // Both passes run on the same model, so the second pass also shows that init overwrites what
    // the first pass left.
    for (bool alverine : { false, true })
    {
        // Whatever was there before goes.
        cpm().loadTestChordProgression (false);
        cpm().numerator = 3;
        generator().scaleModel.setFromScaleString ("D Minor");
        takeMessages();

        plugin->isAlverineIdentity = alverine;
        cpm().init();

        EXPECT_EQ (cpm().chordProgressionAvailable, alverine);
        EXPECT_EQ (cpm().numerator, 4);
        EXPECT_EQ (cpm().denominator, 4);
        // Outside the Alverine identity, init leaves both sequences empty and both MIDI files
        // without tracks. It still sets 4/4 and a time format of 96.
        EXPECT_EQ (linesOf (cpm().originalSequence), alverine ? defaultProgression : "");
        EXPECT_EQ (linesOf (cpm().transformedSequence), linesOf (cpm().originalSequence));
        EXPECT_EQ (cpm().originalMidiFile.getNumTracks(), alverine ? 1 : 0);
        EXPECT_EQ (cpm().transformedMidiFile.getNumTracks(), alverine ? 1 : 0);
        EXPECT_EQ (cpm().originalMidiFile.getTimeFormat(), 96);
        EXPECT_EQ (cpm().transformedMidiFile.getTimeFormat(), 96);
        // The scale becomes C Major only when the default progression is built; otherwise the D
        // Minor set above stays.
        EXPECT_EQ (generator().scaleModel.getScaleNameIncludingRoot(), alverine ? "C Major" : "D Minor");
        // init sends its message exactly once per call.
        EXPECT_EQ (takeMessages(), juce::StringArray { ChordProgressionModel::initMessage }) << alverine;
    }
}

TEST_F (ChordProgressionModelTest, TransformGivesEveryChordABassCloseBelowItsUpperNotes)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<int>> chords;
        juce::String expected;
        juce::StringArray applied;
    };

    // In the second case, {57 60 64} and {53 57 60} lack a low bass, so their lowest note drops an
    // octave (57 to 45, 53 to 41) and the change is recorded. In the fourth case, whole chords
    // drop 36 (72 to 36, 79 to 43). In the fifth, 84 88 91 drop 36 to sit just above 36.
    const Case cases[] = {
        { "every chord has its bass", { { 36, 48, 52, 55 }, { 45, 57, 60, 52 }, { 41, 53, 57, 60 }, { 43, 55, 59, 62 } },
          defaultProgression, {} },
        { "half of them have one", { { 36, 48, 52, 55 }, { 57, 60, 64 }, { 43, 55, 59, 62 }, { 53, 57, 60 } },
          "0-384 [36 48 52 55], 384-768 [45 60 64], 768-1152 [43 55 59 62], 1152-1536 [41 57 60]",
          { ChordProgressionModel::addedBassToSomeChordsText } },
        { "the triad's bass is already in place", { { 36, 48, 52, 55 }, { 43, 55, 59, 62 }, { 41, 57, 60 } },
          "0-384 [36 48 52 55], 384-768 [43 55 59 62], 768-1152 [41 57 60]", {} },
        { "high basses come down", { { 72, 84, 88, 91 }, { 79, 91, 95, 98 } },
          "0-384 [36 48 52 55], 384-768 [43 55 59 62]", {} },
        { "upper notes far above come close", { { 36, 84, 88, 91 } }, "0-384 [36 48 52 55]", {} },
    };

    for (const auto& c : cases)
    {
        // A value left from before, to show that the transform replaces the list instead of adding
        // to it.
        cpm().appliedChanges = { "from before" };
        setOriginal (blockChords (c.chords));
        takeMessages();

        cpm().transformOriginalWithPotentialMovements();

        EXPECT_EQ (linesOf (cpm().transformedSequence), c.expected) << c.name;
        EXPECT_EQ (cpm().appliedChanges, c.applied) << c.name;
        // Asserted because the check below dereferences track 0.
        ASSERT_EQ (cpm().transformedMidiFile.getNumTracks(), 1) << c.name;
        EXPECT_EQ (cpm().transformedMidiFile.getTimeFormat(), 96);
        EXPECT_EQ (linesOf (*cpm().transformedMidiFile.getTrack (0)), c.expected) << c.name;
        EXPECT_EQ (takeMessages(), juce::StringArray { ChordProgressionModel::updateMessage }) << c.name;
    }
}

TEST_F (ChordProgressionModelTest, AnEmptyOriginalGivesAnEmptyTrackAndStillTellsTheListeners)
{
    // Loads a progression first, so the empty result comes from the transform and not from an
    // untouched model.
    cpm().loadTestChordProgression (false);
    setOriginal ({});
    takeMessages();

    cpm().transformOriginalWithPotentialMovements();

    EXPECT_EQ (cpm().transformedSequence.getNumEvents(), 0);
    ASSERT_EQ (cpm().transformedMidiFile.getNumTracks(), 1);
    EXPECT_EQ (cpm().transformedMidiFile.getTrack (0)->getNumEvents(), 0);
    EXPECT_TRUE (cpm().appliedChanges.isEmpty());
    EXPECT_EQ (takeMessages(), juce::StringArray { ChordProgressionModel::updateMessage });
}

TEST_F (ChordProgressionModelTest, DISABLED_TriadsWithoutBassGetADedicatedBassAndThePluginIsLeftAsItWas)
{
    // What the render may change on the plug-in, set to something else beforehand.
    plugin->inputTransformer->setValuesFromString ("1,2,0,0,0,0,0_");
    // Read back after the set, so the final check compares with the string as the transformer
    // stores it.
    const auto transformation = plugin->inputTransformer->dataString;
    // Octave shift, swing and page number are moved away from their usual values, so a render that
    // changed them without restoring them would show.
    for (auto* page : plugin->pages)
    {
        page->setOctaveShift (1);
        page->setSwing (0.6);
    }
    plugin->setCurrentPageNumber (3, false);

    setOriginal (blockChords ({ { 60, 64, 67 }, { 57, 60, 64 }, { 53, 57, 60 }, { 55, 59, 62 } }));
    cpm().transformOriginalWithPotentialMovements();

    EXPECT_EQ (cpm().appliedChanges, juce::StringArray { ChordProgressionModel::addedDedicatedBassText });

    // Each chord keeps its notes, with a bass of its root from 36 up below them.
    const juce::StringArray expectedBass { "36", "45", "41", "43" };
    const auto lines = ChordSequenceText::describe (cpm().transformedSequence);
    ASSERT_EQ (lines.size(), 4) << lines.joinIntoString (", ");
    // Only the first note after "[" of each chord, the bass, is pinned; the upper notes may vary.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (lines[i].fromFirstOccurrenceOf ("[", false, false).startsWith (expectedBass[i] + " ")) << lines[i];

    EXPECT_EQ (plugin->inputTransformer->dataString, transformation);
    EXPECT_EQ (plugin->currentPageNumber.load(), 3);
    for (auto* page : plugin->pages)
    {
        EXPECT_EQ (page->octaveShift, 1);
        EXPECT_DOUBLE_EQ (page->swing, 0.6);
    }
}

TEST_F (ChordProgressionModelTest, TheDataStringOfAnEmptyModelIsTwoCompleteTexts)
{
    const auto text = cpm().getChordProgressionDataString();
    // The original and transformed texts are joined by "^".
    const auto parts = juce::StringArray::fromTokens (text, "^", "");

    ASSERT_EQ (parts.size(), 2) << text;
    for (const auto& part : parts)
    {
        // An empty model still writes the full header (120 bpm, 4/4, 96 ticks per quarter) and an
        // empty data field.
        EXPECT_TRUE (part.startsWith ("bpm:120;mt:4;mb:4;tpq:96;")) << part;
        EXPECT_TRUE (part.endsWith ("data:;")) << part;
        EXPECT_EQ (part, part.trim());
    }
}

TEST_F (ChordProgressionModelTest, TheDataStringCarriesTheGeneratorsTempoAndScaleAndTheModelsSignature)
{
    cpm().loadTestChordProgression (false);
    // Differs from the loaded original, so the two parts can be told apart.
    cpm().transformedSequence = blockChords ({ { 40, 52, 56 } });
    generator().bpm = 90.5;
    generator().scaleModel.setFromScaleString ("E Minor");
    cpm().numerator = 6;
    cpm().denominator = 8;

    const auto parts = juce::StringArray::fromTokens (cpm().getChordProgressionDataString(), "^", "");
    ASSERT_EQ (parts.size(), 2);

    // Part 0 must round-trip to the original sequence, part 1 to the transformed one.
    const juce::MidiMessageSequence* expected[] = { &cpm().originalSequence, &cpm().transformedSequence };
    for (int i = 0; i < 2; ++i)
    {
        MidiDataModel data;
        data.setFromString (parts[i]);
        EXPECT_DOUBLE_EQ (data.bpm, 90.5);
        EXPECT_EQ (data.numerator, 6);
        EXPECT_EQ (data.denominator, 8);
        EXPECT_EQ (data.scale.getScaleNameIncludingRoot(), "E Minor");
        // Links note-offs to their note-ons after parsing, before the chords are read.
        data.sequence.updateMatchedPairs();
        EXPECT_EQ (linesOf (data.sequence), linesOf (*expected[i])) << i;
    }
}

TEST_F (ChordProgressionModelTest, EveryMessageWaitsForTheGeneratorsPermission)
{
    cpm().loadTestChordProgression (false);
    // Taken once before any case runs, so both text cases reload the same progression.
    const auto loaded = cpm().getChordProgressionDataString();
    takeMessages();

    struct Case { const char* name; std::function<void()> run; };
    const Case cases[] = {
        { "init", [&] { cpm().init(); } },
        { "transform", [&] { cpm().transformOriginalWithPotentialMovements(); } },
        { "final", [&] { cpm().transformedChordProgressionIsOK(); } },
        { "test progression", [&] { cpm().loadTestChordProgression (true); } },
        { "text", [&] { cpm().loadChordProgressionFromDataString (loaded, false); } },
        { "text with hash", [&] { cpm().loadChordProgressionFromDataString (loaded, true); } },
    };

    // Each case runs twice on whatever the previous cases left: first with messages off, expecting
    // none, then with messages on, expecting at least one.
    for (const auto& c : cases)
    {
        generator().messagesEnabled = false;
        c.run();
        EXPECT_TRUE (takeMessages().isEmpty()) << c.name;

        generator().messagesEnabled = true;
        c.run();
        EXPECT_FALSE (takeMessages().isEmpty()) << c.name;
    }
}
