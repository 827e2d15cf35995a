// The notes of a note step: the input chord as the transformers change it, the note array,
// the step's note, octave, velocity, strum and added-note effects, and full chords with
// their inversions and strums.
#include "core/Sequencer.h"

#include "core/PluginModel.h"
#include "core/SequencerInternals.h"
#include "harmony/InputTransformer.h"
#include "harmony/ScaleModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "model/StepData.h"

#include <cmath>
#include <limits>

using SequencerInternals::chanceOf;

namespace
{
    // Saturates a 64-bit value to the int range, for example 3000000000 becomes 2147483647, so
    // that a note value grown by effects reaches playFullChord as an inversion without wrapping.
    int clampToInt (juce::int64 v) noexcept
    {
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), v);
    }

    // "n" and "o": a move by 1 .. q (q > 0), q .. -1 (q < 0) or exactly 1 (q = 0);
    // codes of 100 and more move either way.
    juce::int64 drawNoteOrOctaveAmount (juce::Random& g, int code)
    {
        juce::int64 q = code;

        // A coin flip picks q - 100 or 100 - q, so code 103 gives 3 or -3, and code 100 gives 0
        // either way, which then takes the default move of exactly 1.
        if (q >= 100)
            q = (g.nextInt() % 2 == 0) ? q - 100 : 100 - q;

        juce::int64 start = 1, end = 2;

        if (q > 0)      { start = 1; end = q + 1; }
        else if (q < 0) { start = q; end = 0; }

        // For q = 3: start 1 and end 4 give a range of 3, so nextInt yields 0 .. 2 and the move is
        // 1 .. 3. For q = -3: start -3 and end 0 give -3 .. -1. The range is kept at 1 or more
        // because nextInt needs a positive bound.
        const auto range = (int) juce::jlimit ((juce::int64) 1, (juce::int64) std::numeric_limits<int>::max(), end - start);
        return start + g.nextInt (range);
    }

    // "v" (velocity, in thousandths) and "s" (strum units): sizes 1 .. 5 up, -1 .. -5 down,
    // codes of 100 and more either way.
    int drawSizeAmount (juce::Random& g, int q, bool isVelocity)
    {
        static constexpr int velocitySizes[] = { 60, 130, 230, 360, 480 };
        static constexpr int strumSizes[] = { 2, 4, 6, 8, 10 };
        const int* sizes = isVelocity ? velocitySizes : strumSizes;
        // The factor is taken from the code before the coin flip, so one-way velocity codes reach
        // twice as far: code 2 draws 1 .. 260 thousandths, while code 102 draws 1 .. 130 or -130
        // .. -1.
        const int factor = (isVelocity && q < 100) ? 2 : 1;

        if (q >= 100)
            q = (g.nextInt() % 2 == 0) ? q - 100 : 100 - q;

        int start = 1, end = 2;

        // Codes above 5, and code 0, keep the default start 1 and end 2 and always give 1. Codes
        // below -5 always give 0.
        if (q >= 1 && q <= 5)        { start = 1; end = factor * sizes[q - 1] + 1; }
        else if (q >= -5 && q <= -1) { start = -(factor * sizes[-q - 1]); end = 0; }
        else if (q < -5)             { start = 0; end = 1; }

        return start + g.nextInt (juce::jmax (1, end - start));
    }
}

//==============================================================================
void Sequencer::makeTransformedChord (PatternModel& pattern)
{
    // The input notes are copied into chord first. The transformer is then taken from the
    // pattern's chain, else the page's, else the plugin's. There is none when the page's trigger
    // type is 0.
    chord.clearQuick();
    chord.addArray (inputNotes);

    InputTransformer* transformer = nullptr;

    if (pageModel->patternTriggerType != 0)
    {
        if (pattern.inputTransformer.hasChain())
            transformer = &pattern.inputTransformer;
        else if (pageModel->inputTransformer.hasChain())
            transformer = &pageModel->inputTransformer;
        else if (pluginModel->inputTransformer != nullptr && pluginModel->inputTransformer->hasChain())
            transformer = pluginModel->inputTransformer.get();
    }

    // An empty chord skips the transformer, and transformedChord becomes an empty copy.
    if (transformer != nullptr && ! chord.isEmpty())
    {
        transformer->transformChord (chord, &pageModel->scaleModel, transformedChord);
    }
    else
    {
        transformedChord.clearQuick();
        transformedChord.addArray (chord);
    }
}

// Recomputes on every call: it rebuilds the transformed chord and then the note array.
// noteArrayOffset is added to a step's note value to turn it into an index into noteArray.
void Sequencer::calculateNoteArrayIfNeeded (PatternModel* pattern)
{
    if (pattern == nullptr || pageModel == nullptr)
        return;

    makeTransformedChord (*pattern);
    NoteArray::calculate (patternTriggerType, pageModel->scaleModel, transformedChord, pattern->mode,
                          pageModel->arpType, noteArrayScratch);
    noteArray.clearQuick();
    noteArray.addArray (noteArrayScratch.notes);
    noteArrayOffset = noteArrayScratch.offset;
}

// Clamps the index to the ends of the array. With 4 notes, index 7 gives the last note and index
// -2 gives the first. An empty array gives 0.
static int noteFromArray (const juce::Array<int>& notes, juce::int64 index) noexcept
{
    if (notes.isEmpty())
        return 0;

    return notes.getUnchecked ((int) juce::jlimit ((juce::int64) 0, (juce::int64) notes.size() - 1, index));
}

// Every effect draws from one generator seeded by tick and pattern, in the fixed order n, o, v, s,
// m, a. Adding, removing or reordering draws changes what repeatable seeds produce. An effect acts
// only when it has at least two values; its second value is the code.
void Sequencer::getNewNotesFromStepDataNote (PatternModel* pattern, int patternId, juce::int64 t, StepData* step,
                                             juce::Array<MidiMessageOwner>& output, bool lateWindowOpened, double lead)
{
    if (pattern == nullptr || step == nullptr)
        return;

    makeTransformedChord (*pattern);

    if (transformedChord.isEmpty())
        return;

    juce::int64 noteValue = step->noteValue;
    // This is in semitones. For example, page shift -1, step 0 and pattern 2 give 12.
    juce::int64 octaveOffset = 12 * ((juce::int64) pageModel->octaveShift + step->octaveShift + pattern->octShift);
    double stepVelocity = step->velocity;
    int strum = step->strum;

    juce::Random g;
    seedStepGenerator (g, t, patternId);

    const auto& fx = step->extraData;

    if (! fx.isEmpty())
    {
        if (fx.getNumValues ('n') >= 2 && g.nextInt (100) < chanceOf (fx, 'n'))
            noteValue += drawNoteOrOctaveAmount (g, fx.getValue ('n', 1));

        if (fx.getNumValues ('o') >= 2 && g.nextInt (100) < chanceOf (fx, 'o'))
            octaveOffset += 12 * drawNoteOrOctaveAmount (g, fx.getValue ('o', 1));

        if (fx.getNumValues ('v') >= 2 && g.nextInt (100) < chanceOf (fx, 'v'))
        {
            stepVelocity += drawSizeAmount (g, fx.getValue ('v', 1), true) / 1000.0;

            // Keeps the step velocity in (0, 1]. A downward draw that reaches 0 or below leaves it
            // at 0.01, so the note still sounds.
            if (stepVelocity <= 0.0)
                stepVelocity = 0.01;
            else if (stepVelocity > 1.0)
                stepVelocity = 1.0;
        }

        if (fx.getNumValues ('s') >= 2 && g.nextInt (100) < chanceOf (fx, 's'))
            strum = juce::jlimit (-10, 10, strum + drawSizeAmount (g, fx.getValue ('s', 1), false));
    }

    // Loud steps stay at the top of the range and silent ones at its bottom (a note-on
    // of velocity 0 would be a note-off).
    const double scaled = velocity * stepVelocity;
    // For example, velocity 100 times 0.5 gives 50. Velocity 100 times 0.005 gives 0.5, which
    // truncates to 0 and is raised to 1. A non-finite product also gives 1.
    const int noteVelocityInt = std::isfinite (scaled) ? (int) juce::jlimit (1.0, 127.0, std::trunc (scaled)) : 1;
    const auto noteVelocity = (juce::uint8) noteVelocityInt;

    // The bound makes the cast to int below exact.
    octaveOffset = juce::jlimit ((juce::int64) -100000, (juce::int64) 100000, octaveOffset);
    const int o = (int) octaveOffset;

    // Trigger type 0 plays a single note from the array, moved by the octave offset.
    if (patternTriggerType == 0)
    {
        calculateNoteArrayIfNeeded (pattern);
        const int note = noteFromArray (noteArray, noteValue + noteArrayOffset) + o;
        createNoteOnMessage (patternId, note, noteVelocity, output, lead);
    }
    else if (patternTriggerType == 1 || patternTriggerType == 2)
    {
        if (pattern->mode == 2)
        {
            // In mode 2 the step's note value is used as the chord's inversion.
            playFullChord (patternId, clampToInt (noteValue), o, strum, noteVelocity, output, lead);
        }
        else
        {
            calculateNoteArrayIfNeeded (pattern);
            int note = noteFromArray (noteArray, noteValue + noteArrayOffset) + o;

            if (fx.getNumValues ('m') >= 2 && g.nextInt (100) < chanceOf (fx, 'm'))
                note = moveNote (note, fx.getValue ('m', 1));

            createNoteOnMessage (patternId, note, noteVelocity, output, lead);
        }

        // The added note's code chooses an index step. Codes 2 .. 8 go 1 .. 7 above and codes 21
        // .. 27 go 1 .. 7 below. Codes 40 .. 47 and 60 .. 67 go 0 .. 7 above or below and add an
        // octave. Any other code repeats the step's index, so code 43 gives index +3 plus 12
        // semitones.
        if (fx.getNumValues ('a') >= 2 && g.nextInt (100) < chanceOf (fx, 'a'))
        {
            const int code = fx.getValue ('a', 1);
            int indexOffset = 0, semitones = 0;

            if (code >= 2 && code <= 8)        { indexOffset = code - 1; }
            else if (code >= 21 && code <= 27) { indexOffset = -(code - 20); }
            else if (code >= 40 && code <= 47) { indexOffset = code - 40; semitones = 12; }
            else if (code >= 60 && code <= 67) { indexOffset = -(code - 60); semitones = 12; }

            // This is needed here because the mode-2 branch never built the note array.
            calculateNoteArrayIfNeeded (pattern);
            const int note = noteFromArray (noteArray, noteValue + indexOffset + noteArrayOffset) + semitones + o;
            createNoteOnMessage (patternId, note, noteVelocity, output, lead);
        }
    }

    // processNewTick plays late input notes with this velocity while the window is open.
    if (lateWindowOpened)
    {
        lateVelocity = noteVelocity;
        lateNoteTransposition = o;
    }
}

void Sequencer::playFullChord (int patternId, int inversion, int octaveOffset, int strum, juce::uint8 noteVelocity,
                               juce::Array<MidiMessageOwner>& output, double lead)
{
    fullChord.clearQuick();
    fullChord.addArray (transformedChord);
    const int n = fullChord.size();

    if (n == 0)
        return;

    // Inversion: raising the lowest notes one by one (lowering the highest for negative
    // values), starting again at the lowest after n; counted per note so that any size
    // of inversion costs the same.
    for (int j = 0; j < n; ++j)
    {
        juce::int64 shift = 0;

        if (inversion > 0)
        {
            // Each full cycle of n raises every note by an octave, and the first inversion % n
            // positions get one more. For n = 3 and inversion 4 the counts are 2, 1, 1, that is
            // +24, +12, +12.
            const juce::int64 count = inversion / n + (j < inversion % n ? 1 : 0);
            shift = 12 * count;
        }
        else if (inversion < 0)
        {
            const juce::int64 m = -(juce::int64) inversion;
            const juce::int64 r = n - j;
            // r is the position's rank counted from the last element. For n = 3 and inversion -4:
            // j = 2 (r = 1) gets 2, and j = 1 and j = 0 get 1 each, that is -24, -12, -12.
            const juce::int64 count = m >= r ? (m - r) / n + 1 : 0;
            shift = -12 * count;
        }

        fullChord.setUnchecked (j, (int) juce::jlimit ((juce::int64) 0, (juce::int64) 127, fullChord.getUnchecked (j) + shift));
    }

    // Shifting and clamping can reorder notes or make them equal, so the chord is sorted and
    // duplicates are removed. The loop runs backwards so that removals do not skip elements.
    fullChord.sort();

    for (int j = fullChord.size(); --j > 0;)
        if (fullChord.getUnchecked (j) == fullChord.getUnchecked (j - 1))
            fullChord.remove (j);

    const int count = fullChord.size();

    if (strum == 0)
    {
        for (int j = 0; j < count; ++j)
            createNoteOnMessage (patternId, fullChord.getUnchecked (j) + octaveOffset, noteVelocity, output, lead);

        return;
    }

    const double tempo = pluginModel->tickClock.tempo();
    // The spread grows with the cube-like power of the strum and with tempo. Strum 10 at tempo 120
    // gives f = 1 and spread 96; with 4 notes, perNote is 32.
    const double f = std::pow (std::abs (strum) / 10.0, 3.4);
    const double spread = 96.0 * (tempo / 60.0) * 0.5 * f;
    const double perNote = spread / juce::jmax (count - 1, 1);

    auto queue = [&] (int note, double wait)
    {
        // Notes beyond maxDelayedNoteOns are dropped rather than queued.
        if (delayedNoteOns.size() >= maxDelayedNoteOns)
            return;

        DelayedNoteOn d;
        d.patternId = patternId;
        d.wait = (int) juce::jlimit (0.0, 1.0e8, std::trunc (wait));
        d.note = note;
        d.velocity = noteVelocity;
        delayedNoteOns.add (d);
    };

    // A positive strum sounds the lowest note now and each later note j * perNote afterwards. A
    // negative strum starts from the highest note, and the lowest note waits longest, (count - 1)
    // * perNote.
    if (strum > 0)
    {
        createNoteOnMessage (patternId, fullChord.getUnchecked (0) + octaveOffset, noteVelocity, output, lead);

        for (int j = 1; j < count; ++j)
            queue (fullChord.getUnchecked (j) + octaveOffset, j * perNote);
    }
    else
    {
        createNoteOnMessage (patternId, fullChord.getUnchecked (count - 1) + octaveOffset, noteVelocity, output, lead);

        for (int j = 0; j < count - 1; ++j)
            queue (fullChord.getUnchecked (j) + octaveOffset, (count - 1 - j) * perNote);
    }
}
