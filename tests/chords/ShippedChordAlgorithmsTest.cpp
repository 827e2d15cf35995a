/*
 * Runs every listed shipped algorithm through ChordProgressionGenerator and checks each written
 * progression against limits read from that algorithm's own rules. chordsOf regroups a written
 * track into chords by note-on time, allowedBy turns rule texts into allowed bar counts, chord
 * counts and passing-chord counts, generate runs one generation and reports whether it wrote, and
 * checkProgression applies the shared checks. Other tests pin one exact locked progression, check
 * the register after the chord model's transformation in every key, check that the scale lock
 * keeps the user's scale, feed extreme rule texts, and check that the listed algorithms together
 * use every rule option.
 */
#include <gtest/gtest.h>

#include "chords/ChordModelFixture.h"
#include "chords/ChordProgressionGenerator.h"
#include "chords/ChordScaleRules.h"
#include "harmony/ScaleModel.h"
#include "tonalyx/ShippedChordAlgorithms.h"

#include <algorithm>
#include <set>

namespace
{
// One chord as read back from a track: its start, the latest note-off tick among its notes, and
// its note numbers in event order.
struct Chord
{
    int start = 0, end = 0;   // end: tick of the note-offs
    juce::Array<int> notes;   // bass first
};

// The chords of a written progression, by the note-ons of one time.
std::vector<Chord> chordsOf (const juce::MidiMessageSequence& sequence)
{
    // Walks the events in sequence order and opens a new chord whenever a note-on's time differs
    // from the current chord's start, so two chords that share a start tick are read as one.
    // Note-offs are skipped here and count only through getTimeOfMatchingKeyUp.
    std::vector<Chord> chords;
    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto& m = sequence.getEventPointer (i)->message;
        if (! m.isNoteOn())
            continue;
        const int start = (int) m.getTimeStamp();
        if (chords.empty() || chords.back().start != start)
            chords.push_back ({ start, start, {} });
        // a note the chord holds twice gets a note-off at the second note-on from the pairing
        chords.back().end = juce::jmax (chords.back().end, (int) sequence.getTimeOfMatchingKeyUp (i));
        // Notes keep event order, and the writer emits the bass first, so notes[0] is the bass.
        chords.back().notes.add (m.getNoteNumber());
    }
    return chords;
}

// What an algorithm's rules allow: its bar and chord counts, and how many passing chords
// its flows may add.
struct Allowed
{
    // One (bars, chords) pair for each value of a "bars and chords amount" rule; "4,12" gives (4,
    // 12).
    std::vector<std::pair<int, int>> barsAndChords;
    // The sum, over all rules, of the largest count among each rule's "add passing chords" flow
    // values.
    int passingChords = 0;
    bool scaleChords = true;   // every chord built from the scale's notes
};

// Compares keys and values in lower case. "add passing chords (2)" yields 2 from the text after
// "(", while a value with no parenthesis yields an empty string and therefore 0. The values within
// one rule take their maximum, and separate rules add together.
Allowed allowedBy (const juce::Array<juce::StringArray>& rules)
{
    Allowed allowed;
    for (const auto& rule : rules)
    {
        const auto key = rule[0].toLowerCase();
        int mostPassing = 0;
        for (int i = 1; i < rule.size(); ++i)
        {
            const auto value = rule[i].toLowerCase();
            if (key == "bars and chords amount")
                allowed.barsAndChords.push_back ({ value.upToFirstOccurrenceOf (",", false, false).getIntValue(),
                                                   value.fromFirstOccurrenceOf (",", false, false).getIntValue() });
            if (key == "flow" && value.startsWith ("add passing chords"))
                mostPassing = juce::jmax (mostPassing, value.fromFirstOccurrenceOf ("(", false, false).getIntValue());
            // The houseminor7 chord set turns off the scale check for the whole algorithm.
            if (key == "chords from bass notes" && value == "houseminor7")
                allowed.scaleChords = false;
        }
        allowed.passingChords += mostPassing;
    }
    return allowed;
}

struct Outcome
{
    // True only when this call set lastAlgorithmName to the requested name and the file ends with
    // exactly one track.
    bool written = false;
    std::vector<Chord> chords;
    int length = 0;   // the last note-off + 1
};

// Clears lastAlgorithmName first so that a name left over from an earlier run cannot count as
// written. The file is set to 96 ticks per quarter note, which the 384-tick bar in
// checkProgression relies on.
Outcome generate (ChordProgressionGenerator& generator, const juce::String& name, ScaleModel& scale, bool locked,
                  juce::int64 seed)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    juce::MidiMessageSequence sequence;
    generator.lastAlgorithmName = {};
    generator.generateChordProgression (name, &file, &sequence, &scale, locked, seed);

    Outcome outcome;
    outcome.written = generator.lastAlgorithmName == name && file.getNumTracks() == 1;
    if (outcome.written)
    {
        outcome.chords = chordsOf (*file.getTrack (0));
        const auto* track = file.getTrack (0);
        // The length is the last event's time plus one, which is the tick after the final
        // note-off, or 0 for an empty track.
        outcome.length = track->getNumEvents() > 0 ? (int) track->getEndTime() + 1 : 0;
        // The sequence handed to the generator must hold as many events as the written track.
        EXPECT_EQ (track->getNumEvents(), sequence.getNumEvents());
    }
    return outcome;
}

// The checks every written progression of a listed algorithm passes.
void checkProgression (const Outcome& outcome, const Allowed& allowed, const ScaleModel& scale, const juce::String& where)
{
    // Stops on an unwritten or empty result, since the checks below read chords.front().
    ASSERT_TRUE (outcome.written) << where;
    ASSERT_FALSE (outcome.chords.empty()) << where;

    const int count = (int) outcome.chords.size();
    // A progression fits when some allowed pair matches: its length is bars × 384 and its chord
    // count lies between the pair's chords and that number plus the passing chords. For example,
    // (4, 8) with 2 passing chords accepts 8 to 10 chords in 1536 ticks.
    bool sizeFits = false;
    for (const auto& [bars, chords] : allowed.barsAndChords)
        sizeFits = sizeFits || (outcome.length == bars * 384 && count >= chords && count <= chords + allowed.passingChords);
    EXPECT_TRUE (sizeFits) << where << ": " << count << " chords in " << outcome.length << " ticks";

    // the rhythm gave every chord its start: on the eighth-note grid plus one
    if (allowed.passingChords == 0)
        for (const auto& chord : outcome.chords)
            EXPECT_EQ (chord.start % 48, 1) << where << ": a chord at " << chord.start;
    // Passing chords can start off the 48-tick grid, as 288 does, so the grid check runs only when
    // there are none; the first chord must start at tick 1 in every case.
    EXPECT_EQ (outcome.chords.front().start, 1) << where;

    for (size_t i = 0; i < outcome.chords.size(); ++i)
    {
        const auto& chord = outcome.chords[i];
        // The last chord's next start is the length, so like every other chord it must end one
        // tick before its successor.
        const int nextStart = i + 1 < outcome.chords.size() ? outcome.chords[i + 1].start : outcome.length;
        EXPECT_EQ (chord.end, nextStart - 1) << where << ": chord " << (int) i;
        // Every chord needs at least three notes, bass included.
        EXPECT_GE (chord.notes.size(), 3) << where << ": chord " << (int) i;

        for (const auto note : chord.notes)
        {
            // Every note must be a MIDI note. Unless houseminor7 or the caller cleared
            // scaleChords, it must also belong to the given scale, meaning getScaleIndexForNote
            // returns a non-negative index.
            EXPECT_TRUE (note >= 0 && note <= 127) << where;
            if (allowed.scaleChords)
                EXPECT_GE (scale.getScaleIndexForNote (note), 0) << where << ": note " << note << " of chord " << (int) i;
        }
    }
}

class ShippedChordAlgorithms_ : public ::testing::Test
{
protected:
    // Each test starts from a fresh generator holding every shipped algorithm.
    void SetUp() override { ShippedChordAlgorithms::registerAll (generator); }
    ChordProgressionGenerator generator;
};
}

TEST_F (ShippedChordAlgorithms_, EveryAlgorithmWritesAProgressionOfItsSizeInItsScaleForTwentySeeds)
{
    // Needs at least eight listed algorithms; each one runs unlocked in C Major for seeds 1 to 20.
    const auto names = ShippedChordAlgorithms::listedNames (generator);
    ASSERT_GE (names.size(), 8);

    for (const auto& name : names)
    {
        const auto allowed = allowedBy (generator.algorithms[name]);
        // An algorithm without a bars-and-chords rule could never pass the size check.
        ASSERT_FALSE (allowed.barsAndChords.empty()) << name;
        std::set<std::string> different;

        for (juce::int64 seed = 1; seed <= 20; ++seed)
        {
            ScaleModel scale;
            scale.setFromScaleString ("C Major");
            const auto outcome = generate (generator, name, scale, false, seed);
            checkProgression (outcome, allowed, scale, name + ", seed " + juce::String (seed));

            // Joins every note of every chord into one string so the set counts distinct outputs;
            // 10 or more distinct results out of 20 seeds shows that the seed drives the result.
            std::string text;
            for (const auto& chord : outcome.chords)
                for (auto note : chord.notes)
                    text += std::to_string (note) + " ";
            different.insert (text);
        }

        EXPECT_GE (different.size(), 10u) << name;
    }
}

// A progression is written where its rules built it: a key high in the octave and a flow
// that lifts the voicing take chords above C7, and nothing moves them down before they are
// written (the model's transformation sets the register a user hears).
TEST_F (ShippedChordAlgorithms_, AProgressionIsWrittenInTheOctaveItsRulesBuiltIt)
{
    // Pins the exact locked F# Minor output of "Neo soul" for seed 2. Notes such as 97, above 96,
    // show that the progression was not lowered before it was written.
    ScaleModel scale;
    scale.setFromScaleString ("F# Minor");
    const auto outcome = generate (generator, "Neo soul", scale, true, 2);
    ASSERT_TRUE (outcome.written);

    std::vector<std::vector<int>> chords;
    for (const auto& chord : outcome.chords)
        chords.emplace_back (chord.notes.begin(), chord.notes.end());

    const std::vector<std::vector<int>> expected { { 52, 76, 80, 83, 86, 90 }, { 42, 74, 76, 81, 85 }, { 49, 81, 83, 88, 92 },
                                                   { 42, 86, 88, 93, 97 }, { 49, 81, 83, 88, 92 }, { 42, 86, 88, 93, 97 } };
    EXPECT_EQ (chords, expected);
}

// What a user hears of a generated progression is the transformed one: the model places
// its bass and voices the chords above it, whatever octave the original lies in.
class ShippedChordAlgorithmsHeard : public ChordModelFixture
{
protected:
    // Runs the base fixture's setup before registering the shipped algorithms into this fixture's
    // own generator.
    void SetUp() override
    {
        ChordModelFixture::SetUp();
        ShippedChordAlgorithms::registerAll (algorithms);
    }

    // The transformed progression the model makes of a generated one, as generating in the
    // chord-progression menu makes it.
    juce::MidiMessageSequence transformed (const juce::MidiFile& file)
    {
        // The time signature starts at 4/4 and readTimeSignature may replace it from the file. The
        // model then takes it, the sanitized first track becomes the model's original, and
        // transformOriginalWithPotentialMovements fills transformedSequence.
        auto& model = cpm();
        int numerator = 4, denominator = 4;
        ChordProgressionModel::readTimeSignature (file, numerator, denominator);
        model.setTimeSignature (numerator, denominator);
        model.setOriginal (model.sanitizeChordProgression (*file.getTrack (0)));
        model.transformOriginalWithPotentialMovements();
        return model.transformedSequence;
    }

    ChordProgressionGenerator algorithms;
};

// Whatever key an algorithm picks, or the user locks, the chords a user hears stay at or
// below C8 and their bass notes at or below C4 (a wide chord of a rising flow may reach
// just above C7 once its bass is placed). The original progression keeps the octave the
// algorithm built it in: keys high in the octave and flows that lift the voicing chord by
// chord take some of them above C7, and the transformation brings them down.
TEST_F (ShippedChordAlgorithmsHeard, EveryAlgorithmKeepsTheTransformedChordsAndBassInTheirRegisterInEveryKey)
{
    const auto names = ShippedChordAlgorithms::listedNames (algorithms);
    ASSERT_GE (names.size(), 8);
    int originalsAboveC7 = 0;

    struct Case
    {
        juce::String scale;
        bool locked;
        int seeds;
    };

    // One unlocked C Major case with 20 seeds, plus every root name in five scales, locked, with
    // 30 seeds each.
    std::vector<Case> cases { { "C Major", false, 20 } };
    for (const auto& key : ScaleModel::getRootNames())
        for (const char* scaleName : { "Major", "Minor", "Dorian", "Harmonic Minor", "Major Pentatonic" })
            cases.push_back ({ key + " " + scaleName, true, 30 });

    for (const auto& c : cases)
        for (const auto& name : names)
            for (juce::int64 seed = 1; seed <= c.seeds; ++seed)
            {
                ScaleModel scale;
                scale.setFromScaleString (c.scale);
                juce::MidiFile file;
                file.setTicksPerQuarterNote (96);
                juce::MidiMessageSequence sequence;
                algorithms.lastAlgorithmName = {};
                algorithms.generateChordProgression (name, &file, &sequence, &scale, c.locked, seed);
                const auto where = name + (c.locked ? " locked to " : " from ") + c.scale + ", seed " + juce::String (seed);
                ASSERT_EQ (algorithms.lastAlgorithmName, name) << where;
                ASSERT_EQ (file.getNumTracks(), 1) << where;

                const auto original = chordsOf (*file.getTrack (0));
                // Counts generations whose progression as written holds any note above 96. The
                // final check needs at least one, so the register limits below are met by the
                // transformation and not only by low progressions.
                originalsAboveC7 += std::any_of (original.begin(), original.end(), [] (const Chord& chord)
                {
                    return std::any_of (chord.notes.begin(), chord.notes.end(), [] (int note) { return note > 96; });
                }) ? 1 : 0;

                const auto heard = chordsOf (transformed (file));
                ASSERT_FALSE (heard.empty()) << where;

                for (size_t i = 0; i < heard.size(); ++i)
                {
                    auto notes = heard[i].notes;
                    // Sorted because chordsOf keeps the bass first in event order, while the
                    // checks need the lowest note (at most 60) and the highest note (at most 108).
                    notes.sort();
                    ASSERT_FALSE (notes.isEmpty()) << where;
                    EXPECT_LE (notes.getFirst(), 60) << where << ": bass of chord " << (int) i;
                    EXPECT_LE (notes.getLast(), 108) << where << ": chord " << (int) i;
                }
            }

    EXPECT_GT (originalsAboveC7, 0);
}

TEST_F (ShippedChordAlgorithms_, UnderTheScaleLockEveryAlgorithmKeepsTheUsersKeyAndScale)
{
    // Five user scales, each locked, run with every listed algorithm for seeds 1 to 5.
    for (const char* userScale : { "D Dorian", "F# Minor", "A Major Pentatonic", "E Blues", "B Locrian" })
    {
        for (const auto& name : ShippedChordAlgorithms::listedNames (generator))
        {
            for (juce::int64 seed = 1; seed <= 5; ++seed)
            {
                ScaleModel scale;
                scale.setFromScaleString (userScale);
                // The full name including the root is taken before generating and compared
                // afterwards, so the lock must leave both root and scale as the user set them.
                const auto before = scale.getScaleNameIncludingRoot();
                const auto outcome = generate (generator, name, scale, true, seed);
                // A mutable copy, because the Locrian case below clears scaleChords.
                auto allowed = allowedBy (generator.algorithms[name]);
                const auto where = name + " in " + userScale + ", seed " + juce::String (seed);

                EXPECT_EQ (scale.getScaleNameIncludingRoot(), before) << where;
                ASSERT_TRUE (outcome.written) << where;

                // Chords of a substitute scale lie in that scale, not the user's; on a Locrian root
                // no major or minor triad fits, and the chord sets fall back to the minor triad.
                const auto scaleName = juce::String (userScale).fromFirstOccurrenceOf (" ", false, false);
                // The chords are checked against a scale built from the user's root plus the
                // substitute from ChordScaleRules when it names one, or else the user's own scale.
                // upToFirstOccurrenceOf keeps the space, turning "D Dorian" into "D " before the
                // scale name is appended.
                const auto substitute = ChordScaleRules::getSubstituteScale (scaleName);
                ScaleModel built;
                built.setFromScaleString (juce::String (userScale).upToFirstOccurrenceOf (" ", true, false)
                                          + (substitute.isNotEmpty() ? substitute : scaleName));
                allowed.scaleChords = allowed.scaleChords && scaleName != "Locrian";
                checkProgression (outcome, allowed, built, where);
            }
        }
    }
}

TEST_F (ShippedChordAlgorithms_, HostileAlgorithmsRunCleanAndWriteOnlyNotesOfTheScale)
{
    struct Row
    {
        const char* description;
        const char* text;
        bool expectWritten;
    };
    // Rule texts with zero, negative, huge and many-valued settings, missing styles or rhythm, and
    // rules out of order. Every row but the last, which lists chords before bass notes, must still
    // write.
    const Row table[] = {
        { "close notes and lead restarting every 0 bars",
          "key: C|E\nscale: Major\nbars and chords amount: 8,8|4,12\nharmonic rhythm style: straight\n"
          "modify: reset close notes algorithm after x bars (0)\nbass notes: from algorithm\n"
          "chords from bass notes: standard4\nflow: close notes\nflow: top and bass lead|top and bass lead (go up)\n", true },
        { "forty steps of chord movement up and down",
          "key: F#|A\nscale: Minor\nbars and chords amount: 4,8\nharmonic rhythm style: loose\n"
          "bass notes: from chordlist trance\nchords from bass notes: trance1\n"
          "flow: chord movement (up,40)|chord movement (down,40)\n", true },
        { "no bars and no chords", "key: D\nscale: Major\nbars and chords amount: 0,0\nharmonic rhythm style: straight\n"
          "bass notes: generated\nchords from bass notes: standard3\nflow: add passing chords\nflow: close notes\n", true },
        { "the most bars and chords",
          "key: G\nscale: Dorian\nbars and chords amount: 64,256\nharmonic rhythm style: straight|loose|backfocus\n"
          "bass notes: from algorithm 2|from quenlow chordlist|generated|from chordlist psytrance\n"
          "chords from bass notes: complex2|jazzyheavy\nflow: add passing chords\nflow: add leading note\n"
          "flow: close notes\nflow: top and bass lead (always ascending)\nflow: open chords\nflow: wrapped bass\n", true },
        { "bars and chords beyond the limits",
          "key: C\nscale: Major\nbars and chords amount: 100000,100000|-5,-5\nharmonic rhythm style: straight\n"
          "bass notes: from algorithm\nchords from bass notes: standard3\nflow: close notes\n", true },
        { "no rhythm at all", "key: A\nscale: Minor\nbars and chords amount: 4,8\nbass notes: from algorithm\n"
          "chords from bass notes: nicestandard3\nflow: add passing chords\nflow: chord movement (up,2)\n"
          "flow: top and bass lead (go up)\n", true },
        { "a rhythm without patterns for its chord count",
          "key: C\nscale: Major\nbars and chords amount: 8,17|2,9\nharmonic rhythm style: straight\n"
          "bass notes: from algorithm\nchords from bass notes: standard3\nflow: add passing chords\n", true },
        { "passing chords of extreme lengths",
          "key: C\nscale: Major\nbars and chords amount: 4,4\nharmonic rhythm style: straight\n"
          "modify: passing chord length in quarter notes (-4)|passing chord length in quarter notes (1e30)|"
          "passing chord length in quarter notes (0)\nbass notes: from algorithm\nchords from bass notes: standard3\n"
          "flow: add passing chords\n", true },
        { "every passing chord method removed", "key: C\nscale: Major\nbars and chords amount: 2,2\n"
          "modify: remove passing chords algorithm (all)\nharmonic rhythm style: straight\nbass notes: generated\n"
          "chords from bass notes: standard3\nflow: add passing chords\n", true },
        { "chords before bass notes", "key: C\nchords from bass notes: standard3\nbass notes: generated\n", false },
    };

    for (const auto& row : table)
    {
        juce::StringArray lines;
        lines.addLines (row.text);
        // addLines splits the text at its newlines before it is added. addAlgorithm must accept
        // every text, even the one that later writes nothing.
        ASSERT_TRUE (generator.addAlgorithm (row.description, lines, false)) << row.description;

        for (juce::int64 seed = 1; seed <= 20; ++seed)
        {
            ScaleModel scale;
            scale.setFromScaleString ("C Major");
            // Always starts unlocked in C Major. The scale is read after generate returns, so
            // notes are judged against whatever scale the model holds at that point.
            const auto outcome = generate (generator, row.description, scale, false, seed);
            const auto where = juce::String (row.description) + ", seed " + juce::String (seed);
            // An unwritten outcome has no chords, so the note loop below checks nothing for it.
            EXPECT_EQ (outcome.written, row.expectWritten) << where;

            for (const auto& chord : outcome.chords)
                for (const auto note : chord.notes)
                    EXPECT_GE (scale.getScaleIndexForNote (note), 0) << where << ": note " << note;
        }
    }
}

TEST_F (ShippedChordAlgorithms_, TogetherTheyUseEveryRuleEveryOptionStyleBassMethodChordSetAndFlow)
{
    // "key: value" texts, lower-cased, as the rules of all listed algorithms give them
    std::set<std::string> used;
    // Collects every value of every rule of every listed algorithm as lower-cased "key: value"
    // strings.
    for (const auto& name : ShippedChordAlgorithms::listedNames (generator))
        for (const auto& rule : generator.algorithms[name])
            for (int i = 1; i < rule.size(); ++i)
                used.insert ((rule[0] + ": " + rule[i]).toLowerCase().toStdString());

    const auto usedStartingWith = [&used] (const std::string& start)
    {
        // rfind from position 0 can only match at the start, so this is a prefix test.
        return std::any_of (used.begin(), used.end(), [&start] (const std::string& u) { return u.rfind (start, 0) == 0; });
    };

    for (const char* start : { "key: ", "scale: ", "bars and chords amount: ",
                               "modify: remove passing chords algorithm (", "modify: add passing chords algorithm (",
                               "modify: randomize chords starting from bar ", "modify: reset close notes algorithm after x bars (",
                               "modify: passing chord length in quarter notes (",
                               "harmonic rhythm style: straight", "harmonic rhythm style: backfocus", "harmonic rhythm style: loose",
                               "flow: wrapped bass", "flow: add passing chords", "flow: add leading note", "flow: chord movement (up,",
                               "flow: chord movement (down,", "flow: open chords", "flow: top and bass lead",
                               "flow: top and bass lead (go up)", "flow: top and bass lead (always ascending)", "flow: close notes" })
        EXPECT_TRUE (usedStartingWith (start)) << start;

    // A std::set holds each string at most once, so a count of 1 means the bass method appears
    // among the used values.
    for (const char* method : { "generated", "from algorithm", "from algorithm 2", "from quenlow chordlist",
                                "from chordlist trance", "from chordlist psytrance", "from chordlist trap" })
        EXPECT_EQ (used.count (std::string ("bass notes: ") + method), 1u) << method;

    // In the same way, every chord set must appear as a "chords from bass notes" value.
    for (const char* set : { "standard3", "standard4", "nicestandard3", "nicestandard4", "jazzy", "dark1", "complex1",
                             "complex2", "jazzymild", "jazzyheavy", "nines", "heavenly", "sus1", "trance1", "psytrance1",
                             "trance2", "houseminor7" })
        EXPECT_EQ (used.count (std::string ("chords from bass notes: ") + set), 1u) << set;

    // a style word of no table of its own: the straight blocks
    EXPECT_TRUE (std::any_of (used.begin(), used.end(), [] (const std::string& u)
    {
        // Passes when any style value is none of the three named styles.
        return u.rfind ("harmonic rhythm style: ", 0) == 0 && u != "harmonic rhythm style: straight"
               && u != "harmonic rhythm style: backfocus" && u != "harmonic rhythm style: loose";
    }));
}
