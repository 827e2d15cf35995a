/*
 * Tests ChordProgressionGenerator: reading algorithm texts of "key: value | value" lines into rule
 * lists under a name, registering and listing them from variables, and generating a progression
 * whose random draws follow a seed. The first half checks the algorithms map and the
 * algorithmNames menu after addAlgorithm or registerAlgorithms. The second half calls
 * generateChordProgression with a MidiFile, a sequence and a ScaleModel, and checks the chosen
 * root and scale, the written events and lastAlgorithmName. Seeded runs are replayed with
 * juce::Random and ChordGenerationState::scrambleSeed to fix the order of draws.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "chords/ChordGenerationState.h"
#include "chords/ChordProgressionGenerator.h"
#include "harmony/ScaleModel.h"
#include "../harmony/HarmonyTestSupport.h"

#include <map>
#include <set>

using namespace harmonytest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// Each rule comes back as its key followed by its values.
std::vector<std::vector<juce::String>> rulesOf (ChordProgressionGenerator& generator, const juce::String& name)
{
    std::vector<std::vector<juce::String>> result;
    for (const auto& rule : generator.algorithms[name])
        result.push_back (strings (rule));
    return result;
}

using Rules = std::vector<std::vector<juce::String>>;

// One algorithm text, and the single name and rule list it should register.
struct ReadRow
{
    const char* description;
    std::vector<const char*> text;
    const char* expectedName;   // under which the rules are found
    Rules expectedRules;
};

// Together the rows show that a "Name:" line renames only when its key is exactly "Name" and it
// has one value. Keys and values are trimmed, blank values are dropped, and a key with no values
// adds nothing.
const ReadRow readTable[] = {
    { "comments, blanks and lines without a colon are skipped",
      { "Name: X", "", "- key: D", "just words", "  scale :  Minor  " }, "X", { { "scale", "Minor" } } },
    { "a blank middle value is dropped", { "key: C |   | D" }, "given", { { "key", "C", "D" } } },
    { "a key with blanks only adds no rule", { "key:   ", "scale: Major" }, "given", { { "scale", "Major" } } },
    { "keys keep their case", { "Flow: Open Chords" }, "given", { { "Flow", "Open Chords" } } },
    { "a Name line with several values is a rule", { "Name: A | B", "key: C" }, "given", { { "Name", "A", "B" }, { "key", "C" } } },
    { "only the exact key Name names", { "name: lower", "key: C" }, "given", { { "name", "lower" }, { "key", "C" } } },
    { "the last Name line counts", { "Name: first", "key: C", "Name: second" }, "second", { { "key", "C" } } },
    { "the value is split at the first colon only", { "chords from bass notes: a:b | c" }, "given",
      { { "chords from bass notes", "a:b", "c" } } },
};

TEST (ChordProgressionGenerator, AlgorithmTextsTable)
{
    for (const auto& row : readTable)
    {
        ChordProgressionGenerator generator;
        juce::StringArray text;
        for (auto* line : row.text)
            text.add (line);

        // The last argument lists the name in the menu. Here every text has a rule, so
        // registration succeeds.
        EXPECT_TRUE (generator.addAlgorithm ("given", text, true)) << row.description;
        EXPECT_EQ (rulesOf (generator, row.expectedName), row.expectedRules) << row.description;
        // When a Name line renames the text, the menu holds only the new name and never "given".
        EXPECT_EQ (strings (generator.algorithmNames), std::vector<juce::String> { row.expectedName }) << row.description;
        EXPECT_EQ (generator.algorithms.size(), 1) << row.description;
    }
}

// A listed separator gets a menu entry but no rules. An unlisted text gets rules but no menu
// entry. A text holding only a Name line, comments and blanks returns false and registers nothing.
TEST (ChordProgressionGenerator, SeparatorsAreListedAndTextsWithoutRulesAreNot)
{
    ChordProgressionGenerator generator;
    EXPECT_TRUE (generator.addAlgorithm ("--- pop ---", juce::StringArray ({ "key: C" }), false));
    EXPECT_FALSE (generator.addAlgorithm ("empty", juce::StringArray ({ "Name: Nothing", "- just a comment", "" }), true));
    EXPECT_TRUE (generator.addAlgorithm ("hidden", juce::StringArray ({ "key: C" }), false));

    EXPECT_THAT (strings (generator.algorithmNames), ElementsAre ("--- pop ---"));
    EXPECT_EQ (generator.algorithms.size(), 1);
    EXPECT_TRUE (generator.algorithms.contains ("hidden"));
    EXPECT_FALSE (generator.algorithms.contains ("--- pop ---"));
    EXPECT_FALSE (generator.algorithms.contains ("Nothing"));
}

TEST (ChordProgressionGenerator, ALaterAlgorithmOfTheSameNameReplacesTheEarlier)
{
    struct Registration { const char* name; std::vector<const char*> lines; bool listed; };
    struct Row
    {
        const char* description;
        std::vector<Registration> registrations;
        Rules expectedRules;                       // of "Pop"
        std::vector<juce::String> expectedNames;   // the menu
        int expectedRoot;                          // after a generation of "Pop"
    };

    // The expected roots are the key of the rules registered last: C=0, D=2, E=4, F#=6. A name
    // appears twice in the menu when both registrations were listed.
    const Row rows[] = {
        { "two Name lines, both listed", { { "a", { "Name: Pop", "key: C" }, true }, { "b", { "Name: Pop", "key: D" }, true } },
          { { "key", "D" } }, { "Pop", "Pop" }, 2 },
        { "a Name line, then a text under that name", { { "a", { "Name: Pop", "key: C" }, true }, { "Pop", { "key: E" }, true } },
          { { "key", "E" } }, { "Pop", "Pop" }, 4 },
        { "hidden, then listed", { { "Pop", { "key: C" }, false }, { "Pop", { "key: D", "scale: Dorian" }, true } },
          { { "key", "D" }, { "scale", "Dorian" } }, { "Pop" }, 2 },
        { "listed, then hidden", { { "Pop", { "key: C" }, true }, { "Pop", { "key: F#" }, false } },
          { { "key", "F#" } }, { "Pop" }, 6 },
        { "a later text without rules registers nothing", { { "Pop", { "key: C" }, true }, { "Pop", { "- a comment" }, true } },
          { { "key", "C" } }, { "Pop" }, 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.description);
        ChordProgressionGenerator generator;

        for (const auto& r : row.registrations)
        {
            juce::StringArray lines;
            for (auto* line : r.lines)
                lines.add (line);

            generator.addAlgorithm (r.name, lines, r.listed);
        }

        EXPECT_EQ (rulesOf (generator, "Pop"), row.expectedRules);
        EXPECT_EQ (strings (generator.algorithmNames), row.expectedNames);
        EXPECT_EQ (generator.algorithms.size(), 1);

        // The generation follows the rules registered last.
        juce::MidiFile file;
        juce::MidiMessageSequence sequence;
        ScaleModel scale;
        // Starting from A# Minor, so the root after generation can only come from the rule.
        scale.setFromScaleString ("A# Minor");
        generator.generateChordProgression ("Pop", &file, &sequence, &scale, false, 7);
        EXPECT_EQ (scale.rootNote, row.expectedRoot);
    }
}

// The visible list is split at ";" and trimmed, and empty entries are skipped. A name whose
// variable is empty ("missing") is neither listed nor stored. "--- more ---" is listed as "---".
// Names from the invisible list are stored but not listed.
TEST (ChordProgressionGenerator, VariablesWithoutNameLinesAreRegisteredUnderTheirOwnNames)
{
    const std::map<juce::String, juce::String> variables {
        { "chordProgressionGeneratorsInvisible", "hiddenOne" },
        { "chordProgressionGenerators", " first ; second;--- more ---;missing; named ;first;;" },
        { "hiddenOne", "key: A" },
        { "first", "key: C\nscale: Major" },
        { "second", "key: D" },
        { "named", "Name: Jazz turnaround\nkey: F" },
    };
    const auto lookup = [&] (const juce::String& name)
    {
        const auto it = variables.find (name);
        return it != variables.end() ? it->second : juce::String();
    };

    ChordProgressionGenerator generator;
    ChordProgressionGenerator::registerAlgorithms (generator, lookup);

    // "first" is named twice in the list: registered again, and listed again.
    EXPECT_THAT (strings (generator.algorithmNames), ElementsAre ("first", "second", "---", "Jazz turnaround", "first"));
    // Four stored: hiddenOne, first, second and Jazz turnaround. "named" is stored only under the
    // name its Name line gives.
    EXPECT_EQ (generator.algorithms.size(), 4);
    EXPECT_EQ (rulesOf (generator, "hiddenOne"), (Rules { { "key", "A" } }));
    EXPECT_EQ (rulesOf (generator, "first"), (Rules { { "key", "C" }, { "scale", "Major" } }));
    EXPECT_EQ (rulesOf (generator, "second"), (Rules { { "key", "D" } }));
    EXPECT_EQ (rulesOf (generator, "Jazz turnaround"), (Rules { { "key", "F" } }));
    EXPECT_FALSE (generator.algorithms.contains ("tmp"));
}

//==============================================================================
struct Generation
{
    // Fresh output objects and a default scale for each generation.
    juce::MidiFile file;
    juce::MidiMessageSequence sequence;
    ScaleModel scale;
};

// Twelve key names in semitone order, so a key draw of i gives root i.
constexpr const char* allKeys = "C|C#|D|D#|E|F|F#|G|G#|A|A#|B";

// The name lookup is case-sensitive, so "X" misses "x". The scale keeps E (root 4), the sequence
// keeps its one event, no track is added and lastAlgorithmName is untouched.
TEST (ChordProgressionGenerator, AnUnknownNameChangesNothing)
{
    ChordProgressionGenerator generator;
    generator.addAlgorithm ("x", juce::StringArray ({ "key: D" }), true);
    generator.lastAlgorithmName = "before";

    Generation g;
    g.scale.setFromScaleString ("E Minor");
    g.sequence.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 90));
    generator.generateChordProgression ("X", &g.file, &g.sequence, &g.scale, false, 7);

    EXPECT_EQ (g.scale.rootNote, 4);
    EXPECT_EQ (g.sequence.getNumEvents(), 1);
    EXPECT_EQ (g.file.getNumTracks(), 0);
    EXPECT_EQ (generator.lastAlgorithmName, "before");
}

// With no rule about bars or chords, nothing is written, yet key and scale still apply unless
// locked, in which case E Minor stays. lastAlgorithmName stays "before" in both cases.
TEST (ChordProgressionGenerator, AKeyRuleActsEvenWhenNothingIsWritten)
{
    ChordProgressionGenerator generator;
    generator.addAlgorithm ("x", juce::StringArray ({ "key: D", "scale: Dorian" }), true);
    generator.lastAlgorithmName = "before";

    for (const bool locked : { false, true })
    {
        Generation g;
        g.scale.setFromScaleString ("E Minor");
        generator.generateChordProgression ("x", &g.file, &g.sequence, &g.scale, locked, 7);

        EXPECT_EQ (g.scale.rootNote, locked ? 4 : 2);
        EXPECT_EQ (g.scale.scaleNames[g.scale.scaleNumber], locked ? "Minor" : "Dorian");
        EXPECT_EQ (g.file.getNumTracks(), 0);
        EXPECT_EQ (generator.lastAlgorithmName, "before");
    }
}

// The picked key follows the draws: one for the bass register, then one per rule with
// values, whatever its key; a rule without values draws nothing.
TEST (ChordProgressionGenerator, EveryRuleWithValuesTakesOneDrawAndOthersNone)
{
    struct Row
    {
        const char* description;
        Rules rulesBeforeKey;
        std::vector<int> drawBounds;   // the draws made before the key's own
    };
    const Row table[] = {
        { "key alone", {}, { 12 } },
        { "an unknown key with two values", { { "tempo", "fast", "slow" } }, { 12, 2 } },
        { "an unknown key with one value", { { "tempo", "fast" } }, { 12, 1 } },
        { "a key without values", { { "tempo" } }, { 12 } },
        { "a modify rule of three values", { { "modify", "a", "b", "c" } }, { 12, 3 } },
    };

    for (const auto& row : table)
    {
        for (juce::int64 seed = 1; seed <= 30; ++seed)
        {
            ChordProgressionGenerator generator;
            juce::Array<juce::StringArray> rules;
            for (const auto& r : row.rulesBeforeKey)
                rules.add (juce::StringArray (r.data(), (int) r.size()));
            juce::StringArray keyRule ("key");
            keyRule.addTokens (allKeys, "|", "");
            rules.add (keyRule);
            generator.algorithms.set ("x", rules);

            // Replays the generator's draws: the scrambled seed, the bass-register draw bounded by
            // 12, then one draw per earlier rule with values, then the key. For example, "tempo:
            // fast | slow" adds nextInt(2) before the key draw.
            juce::Random expected (ChordGenerationState::scrambleSeed (seed));
            for (auto bound : row.drawBounds)
                expected.nextInt (bound);
            const int expectedRoot = expected.nextInt (12);

            Generation g;
            generator.generateChordProgression ("x", &g.file, &g.sequence, &g.scale, false, seed);
            ASSERT_EQ (g.scale.rootNote, expectedRoot) << row.description << ", seed " << seed;
        }
    }
}

// 300 seeds over three values: each value must come up more than 60 times, so no value is skipped.
TEST (ChordProgressionGenerator, EveryValueOfARuleIsPicked)
{
    ChordProgressionGenerator generator;
    generator.addAlgorithm ("x", juce::StringArray ({ "key: C | E | G#" }), true);
    std::map<int, int> picks;

    for (juce::int64 seed = 0; seed < 300; ++seed)
    {
        Generation g;
        generator.generateChordProgression ("x", &g.file, &g.sequence, &g.scale, false, seed);
        ++picks[g.scale.rootNote];
    }

    ASSERT_EQ (picks.size(), 3u);
    for (const auto& [root, count] : picks)
    {
        EXPECT_TRUE (root == 0 || root == 4 || root == 8) << root;
        EXPECT_GT (count, 60) << root;
    }
}

// Without a seed argument, the generator uses a system seed, so 40 calls over twelve keys should
// give more than three roots.
TEST (ChordProgressionGenerator, TheSystemSeedVariesFromCallToCall)
{
    ChordProgressionGenerator generator;
    juce::String keys = "key: ";
    keys << allKeys;
    generator.addAlgorithm ("x", juce::StringArray ({ keys.toRawUTF8(), keys.toRawUTF8(), keys.toRawUTF8() }), true);
    std::set<int> roots;

    for (int i = 0; i < 40; ++i)
    {
        Generation g;
        generator.generateChordProgression ("x", &g.file, &g.sequence, &g.scale, false);
        roots.insert (g.scale.rootNote);
    }

    EXPECT_GT (roots.size(), 3u);
}
}

namespace
{
// One bar, one chord on the root: every choice but the scale is forced.
const juce::StringArray oneChord { "key: C", "scale: Major | Minor", "bars and chords amount: 1,1",
                                   "harmonic rhythm style: straight", "bass notes: from algorithm",
                                   "chords from bass notes: standard3" };

// Flattens every track into "timestamp hexbytes" strings, so two files compare event by event.
std::vector<std::string> eventsOf (const juce::MidiFile& file)
{
    std::vector<std::string> events;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* holder : *file.getTrack (t))
            events.push_back ((juce::String (holder->message.getTimeStamp()) + " "
                               + juce::String::toHexString (holder->message.getRawData(), holder->message.getRawDataSize()))
                                  .toStdString());
    return events;
}
}

// Under the lock, chords are built on a substitute scale, but the user's scale is restored
// afterwards. For example, D Major Pentatonic gives bass 38 and the D major triad 62, 66, 69.
TEST (ChordProgressionGenerator, UnderTheScaleLockChordsAreBuiltOnTheSubstituteAndTheUsersScaleComesBack)
{
    struct Row
    {
        const char* userScale;
        std::vector<int> expectedChord;   // bass, then the triad
        const char* scaleAfter;
    };
    const Row table[] = {
        { "D Major Pentatonic", { 38, 62, 66, 69 }, "D Major Pentatonic" },
        { "D Minor Pentatonic", { 38, 62, 65, 69 }, "D Minor Pentatonic" },
        { "E Blues", { 40, 64, 67, 71 }, "E Blues" },
        { "C Phrygian", { 36, 60, 63, 67 }, "C Phrygian" },
        { "A Lydian", { 45, 69, 73, 76 }, "A Lydian" },
        { "C Melodic Minor", { 36, 60, 63, 67 }, "C Melodic Minor" },
        { "B Locrian", { 47, 59, 62, 66 }, "B Locrian" },   // no triad of the set fits: the minor one on the bass
    };

    // One generator is reused, and every choice but the scale is forced, so all four seeds must
    // give the same chord.
    ChordProgressionGenerator generator;
    ASSERT_TRUE (generator.addAlgorithm ("one", oneChord, true));

    for (const auto& row : table)
    {
        for (juce::int64 seed = 1; seed <= 4; ++seed)
        {
            Generation g;
            g.scale.setFromScaleString (row.userScale);
            generator.generateChordProgression ("one", &g.file, &g.sequence, &g.scale, true, seed);

            ASSERT_EQ (generator.lastAlgorithmName, "one");
            std::vector<int> notes;
            // Note-on pitches in sequence order: the bass first, then the triad.
            for (const auto* holder : g.sequence)
                if (holder->message.isNoteOn())
                    notes.push_back (holder->message.getNoteNumber());
            EXPECT_EQ (notes, row.expectedChord) << row.userScale;
            EXPECT_EQ (g.scale.getScaleNameIncludingRoot(), row.scaleAfter) << row.userScale;
        }
    }
}

TEST (ChordProgressionGenerator, TheSameSeedRepeatsTheProgressionAndTheScale)
{
    ChordProgressionGenerator generator;
    generator.addAlgorithm ("walk", juce::StringArray ({ "key: C|D|E|F|G|A|B", "scale: Major|Minor|Dorian",
                                                         "bars and chords amount: 4,8|8,8|2,4",
                                                         "harmonic rhythm style: straight|loose|backfocus",
                                                         "bass notes: generated|from algorithm|from algorithm 2|"
                                                         "from quenlow chordlist|from chordlist trance",
                                                         "chords from bass notes: standard3|jazzy|complex1",
                                                         "flow: add passing chords" }), true);
    std::set<std::vector<std::string>> different;

    for (juce::int64 seed = 0; seed < 30; ++seed)
    {
        Generation first, second;
        generator.generateChordProgression ("walk", &first.file, &first.sequence, &first.scale, false, seed);
        generator.generateChordProgression ("walk", &second.file, &second.sequence, &second.scale, false, seed);

        // The first run must write exactly one track, and the second run must repeat it event by
        // event.
        ASSERT_EQ (first.file.getNumTracks(), 1) << seed;
        EXPECT_EQ (eventsOf (first.file), eventsOf (second.file)) << seed;
        EXPECT_EQ (first.scale.getScaleNameIncludingRoot(), second.scale.getScaleNameIncludingRoot()) << seed;
        different.insert (eventsOf (first.file));
    }

    // At least 25 different outputs from 30 seeds show that the seed really changes the
    // progression.
    EXPECT_GE (different.size(), 25u);
}
