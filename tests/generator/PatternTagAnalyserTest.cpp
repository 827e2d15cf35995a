/*
 * Checks the tags PatternTagAnalyser::tagsForPage gives a page. Each case is a list of pattern
 * specs; the fixture helper builds a fresh PageModel, turns every pattern off, then fills the
 * first slots from the specs in order and applies any per-step tweaks before asking for the tags.
 * The expected tags are compared as one joined string, so their order is part of what is checked.
 */
#include <gtest/gtest.h>
#include <vector>

#include "generator/GeneratorFixture.h"
#include "generator/PatternTagAnalyser.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"

namespace
{
// One pattern of a test page. Steps are tokens ("0", "-", "#", "3{p(100)}"); the few
// values tokens do not carry are set on the steps afterwards.
struct StepTweak
{
    // Index into the pattern's steps. It must be less than the number of tokens in the steps
    // string, because tagsOf indexes without checking.
    int step;
    int octave = 0;
    int strum = 0;
    // A tweak always sets all three values, so any value it leaves out puts that step back to the
    // default here.
    double velocity = 1.0;
};

struct PatternSpec
{
    const char* steps;
    // Mode 1 is used for the single-note cases; fullChord below is the other mode in the table.
    int mode = 1;
    // Step length in ticks. The cases expect 32 to be tagged triplet, while 24 and 48 are not.
    int noteLength = 24;
    // The case described as a child pattern sets this to -1.
    int inputSource = 0;
    bool active = true;
    std::vector<StepTweak> tweaks = {};
};

// Mode passed by the cases named as full chords; they expect "chords", or "chordsAndMelody" when a
// mode-1 pattern is also active.
constexpr int fullChord = 2;

class PatternTagAnalyserTest : public GeneratorFixture
{
protected:
    // Slots beyond the specs stay inactive, so only the listed patterns can affect the result.
    juce::StringArray tagsOf (const std::vector<PatternSpec>& patterns)
    {
        // A new page on each call keeps one case's patterns from reaching the next.
        PageModel page (plugin.get(), 424242);

        // setActive(0, …) switches a pattern off; the spec loop below passes 1 for active ones.
        for (auto* pattern : page.getPatternModels())
            pattern->setActive (0, true);

        for (size_t slot = 0; slot < patterns.size(); ++slot)
        {
            const auto& spec = patterns[slot];
            // The spec count must not exceed the page's pattern count, since slots are taken by
            // position.
            auto* pattern = page.getPatternModels()[(int) slot];
            pattern->setFromPatternString (spec.steps);
            pattern->setMode (spec.mode);
            pattern->setNoteLength (spec.noteLength);
            pattern->setInputSource (spec.inputSource);
            // Activation comes after the step string, mode, length and source, so the tags reflect
            // the finished pattern.
            pattern->setActive (spec.active ? 1 : 0, true);

            for (const auto& tweak : spec.tweaks)
            {
                auto* step = pattern->steps[tweak.step];
                step->setOctaveShift (tweak.octave);
                step->setStrum (tweak.strum);
                step->setVelocityD (tweak.velocity);
            }
        }

        // The result is taken while the page is still in scope; the page is destroyed on return.
        return PatternTagAnalyser::tagsForPage (page);
    }
};

TEST_F (PatternTagAnalyserTest, PagesAreDescribedByTheirActivePatterns)
{
    struct Case
    {
        const char* name;
        std::vector<PatternSpec> patterns;
        juce::StringArray expected;
    };

    // One entry per behaviour. The name is printed with a failed comparison so the failing case
    // can be found in the loop.
    const Case cases[] = {
        // The note lasts three steps (0.75 quarters) and the density is 3/4.
        { "a held note on the beat, then a stop", { { "0|-|-|#" } },
          { "monophonic", "beatFocused", "staccato", "monotonic" } },
        { "the same note off the beat", { { "-|0|-|#" } },
          { "monophonic", "irregular", "staccato", "monotonic" } },
        { "two single-note patterns", { { "0|-|-|#" }, { "0|-|-|#" } },
          { "polyphonic", "beatFocused", "staccato", "monotonic" } },
        { "a single-note and a full-chord pattern", { { "0|-|-|#" }, { "0|-|-|#", fullChord } },
          { "chordsAndMelody", "beatFocused", "staccato", "monotonic" } },
        { "only full-chord patterns", { { "0|-|-|#", fullChord }, { "0|-|-|-", fullChord } },
          { "chords", "beatFocused", "staccato", "monotonic" } },
        { "an inactive pattern counts for nothing", { { "0|-|-|#" }, { "1|2|3|#", 1, 24, 0, false } },
          { "monophonic", "beatFocused", "staccato", "monotonic" } },
        // Notes on 0 (beat), 1 (off) and 2 (half); each lasts one step, a quarter of a quarter.
        { "rising values", { { "1|2|3|#" } },
          { "monophonic", "syncopated", "staccato", "melodic", "stabs", "upwardMelody" } },
        // 4 rises from 0, the fall starts at 3.
        { "falling values", { { "4|3|2|#" } },
          { "monophonic", "syncopated", "staccato", "melodic", "stabs", "downwardMelody" } },
        { "a plain 0 leaves the rise going", { { "1|0|2|#" } },
          { "monophonic", "syncopated", "staccato", "melodic", "stabs", "upwardMelody" } },
        { "a 0 marked n is pitched and breaks the rise", { { "1|0{n(100)}|2|#" } },
          { "monophonic", "syncopated", "staccato", "melodic", "stabs" } },
        { "a 0 marked m is pitched too", { { "1|0{m(100)}|2|#" } },
          { "monophonic", "syncopated", "staccato", "melodic", "stabs" } },
        { "32-tick steps are triplets", { { "0|-|-|#", 1, 32 } },
          { "monophonic", "beatFocused", "triplet", "staccato", "monotonic" } },
        { "a triplet note after the beat is off the beat", { { "-|0|-", 1, 32 } },
          { "monophonic", "irregular", "triplet", "legato", "monotonic" } },
        { "the second of two 48-tick steps is the half beat", { { "-|0", 1, 48 } },
          { "monophonic", "syncopated", "legato", "monotonic" } },
        { "octave shifts 1 and 2", { { "0|0|#|#", 1, 24, 0, true, { { 0, 1 }, { 1, 2 } } } },
          { "monophonic", "syncopated", "staccato", "octaveJumps", "monotonic", "stabs", "highRange" } },
        { "one octave effect", { { "0{o(100)}|-|-|-" } },
          { "monophonic", "beatFocused", "legato", "octaveJumps", "monotonic" } },
        // Looping on into its two leading empty steps the note lasts 0.75 quarters.
        { "a note running into the leading empty steps", { { "-|-|0" } },
          { "monophonic", "syncopated", "legato", "monotonic" } },
        { "one short note in sixteen steps", { { "0|#|-|-|-|-|-|-|-|-|-|-|-|-|-|-" } },
          { "monophonic", "beatFocused", "minimalistic", "staccato", "monotonic", "stabs" } },
        { "a stop effect on an empty step", { { "0|-{#(49)}|-|-" } },
          { "monophonic", "beatFocused", "staccato", "monotonic" } },
        { "a velocity effect", { { "0{v(100)}|-|-|-" } },
          { "monophonic", "beatFocused", "legato", "dynamic", "monotonic" } },
        { "a repeat effect makes more than one voice", { { "0{r(100)}|-|-|-" } },
          { "polyphonic", "beatFocused", "legato", "monotonic" } },
        { "a strum effect", { { "0{s(100)}|-|-|-" } },
          { "monophonic", "beatFocused", "legato", "strum", "monotonic" } },
        { "full chords with strum, pitch wheel, two velocities and a moved chord note",
          { { "3{p(100)}|3|-|-", fullChord, 24, 0, true, { { 0, 0, 20 }, { 1, 0, 0, 0.5 } } } },
          { "chords", "syncopated", "legato", "dynamic", "strum", "pitchwheel", "inversions", "monotonic" } },
        { "a note value of -5", { { "-5|-|-|-" } },
          { "monophonic", "beatFocused", "legato", "melodic", "highRange" } },
        { "a note value of 4", { { "4|-|-|-" } },
          { "monophonic", "beatFocused", "legato", "melodic" } },
    };

    // Joining both lists with ", " means a missing, extra or reordered tag fails, and the message
    // shows both full lists.
    for (const auto& c : cases)
        EXPECT_EQ (tagsOf (c.patterns).joinIntoString (", "), c.expected.joinIntoString (", ")) << c.name;
}

TEST_F (PatternTagAnalyserTest, APageWithoutActiveTopLevelPatternIsNotDescribed)
{
    // With no specs every slot keeps the off state set by tagsOf, so nothing is active.
    EXPECT_TRUE (tagsOf ({}).isEmpty());
    // One pattern whose spec has active set to false: the page still has no active pattern.
    EXPECT_TRUE (tagsOf ({ { "0|-|-|#", 1, 24, 0, false } }).isEmpty());
    // An active child pattern alone does not make the page playable.
    EXPECT_TRUE (tagsOf ({ { "0|-|-|#", 1, 24, -1 } }).isEmpty());
}
}
