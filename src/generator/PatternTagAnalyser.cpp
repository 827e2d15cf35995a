/*
 * Turns the active patterns of a page into descriptive tags: tagsForPage feeds every active
 * pattern into one PageCounters, which gathers flags, counts and maxima across all of them, and
 * tags() then maps those into words in a fixed order. Counters carry over from pattern to pattern,
 * so one pattern can set a flag that no later pattern clears.
 */
#include "generator/PatternTagAnalyser.h"

#include "model/PageModel.h"
#include "model/PatternModel.h"

namespace PatternTagAnalyser
{
namespace
{
constexpr int ticksPerQuarter = 96;
constexpr int fullChordMode = 2;

// Note lengths are in ticks at 96 per quarter; these power-of-two lengths split beats into threes,
// e.g. 32 ticks is a third of a quarter.
bool isTripletLength (int ticks)
{
    return ticks == 2 || ticks == 4 || ticks == 8 || ticks == 16 || ticks == 32 || ticks == 64;
}

// What the active patterns of one page show, gathered pattern by pattern.
struct PageCounters
{
    int staccato = 0, octaveJumps = 0, dynamic = 0, melodicNotes = 0, largestAbsNote = 0;
    double longestNoteQuarters = 0.0, largestDensity = 0.0;
    bool onBeat = false, halfBeat = false, offBeat = false, triplet = false, strum = false,
         pitchWheel = false, inversions = false, ascending = false, descending = false;
    bool noMelodyPattern = true, noFullChordPattern = true, singleVoice = true;
    int singleNotePatterns = 0;

    // p is the step's place within its quarter: with 24-tick steps (4 per quarter), step 6 gives p
    // = 2, a half beat, and step 5 gives p = 1, an off beat. Triplet patterns have no half beat.
    void notePosition (int stepIndex, int stepsPerQuarter, bool tripletPattern)
    {
        const int p = stepIndex % stepsPerQuarter;

        if (p == 0)
            onBeat = true;
        else if (! tripletPattern && p == stepsPerQuarter / 2)
            halfBeat = true;
        else
            offBeat = true;
    }

    void lengthen (int run, int stepLength)
    {
        // Run steps times the step length, in quarters: a run of 3 steps of 24 ticks gives 0.75.
        longestNoteQuarters = juce::jmax (longestNoteQuarters, run * (double) stepLength / ticksPerQuarter);
    }

    void addPattern (const PatternModel& pattern)
    {
        const int stepLength = pattern.noteLength;
        const bool tripletPattern = isTripletLength (stepLength);
        // Mode 2 counts as a full-chord pattern; every other mode counts as a melody pattern.
        const bool fullChord = pattern.mode == fullChordMode;

        if (tripletPattern)
            triplet = true;

        if (fullChord)
        {
            noFullChordPattern = false;
        }
        else
        {
            noMelodyPattern = false;
            // A second melody pattern on the page makes it polyphonic, because singleNotePatterns
            // counts across patterns.
            if (singleNotePatterns > 0)
                singleVoice = false;
            ++singleNotePatterns;
        }

        // At least 1: a step of 0 ticks, or one longer than 96, would otherwise give 0 and break
        // the modulo in notePosition. A 64-tick step gives 1.
        const int stepsPerQuarter = juce::jmax (1, ticksPerQuarter / juce::jmax (1, stepLength));
        // Only steps that the pattern length reaches and that exist are read.
        const int length = juce::jmin (pattern.length, pattern.steps.size());

        // leading stays true until the first note or stop, so the empty steps at the start can be
        // counted; run is the length in steps of the note now sounding.
        bool inNote = false, leading = true;
        int leadingEmpties = 0, run = 0, soundingSteps = 0;
        // -1 marks that no velocity has been seen yet, so the first note never counts as a change.
        double previousVelocity = -1.0;
        int previousMelodicValue = 0, ascendingRun = 0, descendingRun = 0;

        for (int i = 0; i < length; ++i)
        {
            const auto& step = *pattern.steps.getUnchecked (i);
            const auto& effects = step.extraData;

            if (effects.contains ('#'))
                ++staccato;

            // A stop ends the sounding note, whose run is recorded first, and counts as staccato
            // itself.
            if (step.isStop)
            {
                ++staccato;
                if (inNote)
                    lengthen (run, stepLength);
                inNote = false;
                leading = false;
                run = 0;
            }
            else if (step.isNote)
            {
                if (effects.contains ('r'))
                    singleVoice = false;

                // A new note cuts off the one before it, so the old run is recorded before run
                // restarts at 1.
                if (inNote)
                    lengthen (run, stepLength);

                notePosition (i, stepsPerQuarter, tripletPattern);

                if (step.octaveShift != 0 || effects.contains ('o'))
                    ++octaveJumps;

                // Notes marked 'v' count as dynamic and stay out of the velocity comparison; other
                // notes count when their velocity differs from the previous unmarked note.
                if (effects.contains ('v'))
                {
                    ++dynamic;
                }
                else
                {
                    if (previousVelocity >= 0.0 && previousVelocity != step.velocity)
                        ++dynamic;
                    previousVelocity = step.velocity;
                }

                // In a full-chord pattern a pitched step means an inversion; elsewhere it counts
                // as a melodic note.
                const bool pitched = step.noteValue != 0 || effects.contains ('n') || effects.contains ('m');

                if (pitched && fullChord)
                {
                    inversions = true;
                }
                else if (pitched)
                {
                    ++melodicNotes;
                    largestAbsNote = juce::jmax (largestAbsNote, std::abs (step.noteValue));

                    // previousMelodicValue starts at 0 in each pattern, so note values 2 then 4
                    // give ascendingRun 2 and set ascending; an equal value leaves both runs as
                    // they are.
                    if (step.noteValue > previousMelodicValue)
                    {
                        ++ascendingRun;
                        descendingRun = 0;
                    }
                    else if (step.noteValue < previousMelodicValue)
                    {
                        ++descendingRun;
                        ascendingRun = 0;
                    }

                    ascending = ascending || ascendingRun >= 2;
                    descending = descending || descendingRun >= 2;
                    previousMelodicValue = step.noteValue;
                }

                if (step.strum != 0 || effects.contains ('s'))
                    strum = true;
                if (effects.contains ('p'))
                    pitchWheel = true;

                // soundingSteps counts note steps plus the empty steps a note holds over.
                ++soundingSteps;
                inNote = true;
                leading = false;
                run = 1;
            }
            else
            {
                if (leading)
                    ++leadingEmpties;
                if (inNote)
                {
                    ++soundingSteps;
                    ++run;
                }
            }

            // The pattern loops: a note still sounding at its end runs on into the empty
            // steps it begins with.
            if (i == length - 1 && inNote)
            {
                // For example, 8 steps that begin with 2 empty ones and end with a note at step 7
                // give that note a run of 1 + 2 = 3.
                run += leadingEmpties;
                soundingSteps += leadingEmpties;
                lengthen (run, stepLength);
            }
        }

        // The share of sounding steps, highest over all patterns; 2 of 16 gives 0.125, which later
        // tags "minimalistic". Empty patterns are skipped so there is no division by zero.
        if (length > 0)
            largestDensity = juce::jmax (largestDensity, soundingSteps / (double) length);
    }

    juce::StringArray tags() const
    {
        juce::StringArray result;

        // With no melody pattern the page is tagged "chords", and with no chord pattern it is
        // "monophonic" or "polyphonic".
        if (noMelodyPattern)
            result.add ("chords");
        else if (noFullChordPattern)
            result.add (singleVoice ? "monophonic" : "polyphonic");
        else
            result.add ("chordsAndMelody");

        // Only off-beat notes tag the page "irregular"; any off-beat or half-beat note tags it
        // "syncopated"; no notes at all also lead to "beatFocused".
        if (offBeat && ! halfBeat && ! onBeat)
            result.add ("irregular");
        else if (offBeat || halfBeat)
            result.add ("syncopated");
        else
            result.add ("beatFocused");

        auto addIf = [&result] (bool condition, const char* tag)
        {
            if (condition)
                result.add (tag);
        };

        addIf (largestDensity < 0.15, "minimalistic");
        addIf (triplet, "triplet");
        // One of staccato/legato and one of melodic/monotonic is always added; the other tags only
        // when their condition holds.
        result.add (staccato >= 1 ? "staccato" : "legato");
        addIf (dynamic > 0, "dynamic");
        addIf (strum, "strum");
        addIf (pitchWheel, "pitchwheel");
        addIf (octaveJumps > 0, "octaveJumps");
        addIf (inversions, "inversions");
        result.add (melodicNotes > 0 ? "melodic" : "monotonic");
        // At most 0.3 quarters, e.g. single 24-tick notes (0.25); a page with no notes also gets
        // it.
        addIf (longestNoteQuarters <= 0.3, "stabs");
        addIf (ascending, "upwardMelody");
        addIf (descending, "downwardMelody");
        addIf (octaveJumps > 1 || largestAbsNote >= 5, "highRange");
        return result;
    }
};
}

juce::StringArray tagsForPage (PageModel& page)
{
    // The check looks at top-level patterns, but the loop below reads every pattern whose active
    // flag is nonzero.
    if (page.getActiveToplevelPatternIDs (false).isEmpty())
        return {};

    PageCounters counters;

    for (auto* pattern : page.getPatternModels())
        if (pattern->active != 0)
            counters.addPattern (*pattern);

    return counters.tags();
}
}
