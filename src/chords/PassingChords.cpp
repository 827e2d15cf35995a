/*
 * Inserts short passing chords into a ChordGenerationState and folds its bass line.
 * addPassingChords finds chords with room in front of them (candidatesFor) and spreads the wanted
 * number over those (pickStarts). For each pick it builds notes and a bass with
 * PassingChordMethods::make. It then inserts the start tick, bass and notes at one index, so the
 * three arrays stay parallel.
 */
#include "chords/PassingChords.h"

#include "chords/ChordNotes.h"
#include "chords/PassingChordMethods.h"
#include "tools/StringTools.h"

#include <cmath>

namespace
{
    // A tick computed in real numbers, truncated towards zero and kept within int.
    int tickFrom (double ticks)
    {
        if (std::isnan (ticks))
            return 0;
        // Clamping happens before the cast, so an out-of-range value cannot overflow int.
        return (int) juce::jlimit (-2147483648.0, 2147483647.0, std::trunc (ticks));
    }

    // Chord indices with room for a passing chord in front; 0 stands for the end of the
    // progression, which leads back into chord 0. Ascending.
    juce::Array<int> candidatesFor (const juce::Array<int>& starts, double length, int totalLength)
    {
        const int m = starts.size();
        // A lone chord is always a candidate, room or not; an empty list gives no candidates.
        if (m == 1)
            return { 0 };

        juce::Array<int> candidates;
        // With length 48, starts {0, 384} and total 768: 719 > 384 and 335 > 0, so both 0 and 1
        // qualify.
        if (m >= 2 && totalLength - length - 1.0 > starts.getLast())
            candidates.add (0);
        for (int i = 1; i < m; ++i)
            if (starts[i] - length - 1.0 > starts[i - 1])
                candidates.add (i);
        return candidates;
    }

    // n starts spread evenly over the candidates, ascending.
    juce::Array<int> pickStarts (const juce::Array<int>& starts, const juce::Array<int>& candidates, int n)
    {
        const int k = candidates.size();
        const double spacing = (double) k / n;
        juce::Array<int> picked;
        for (int j = n - 1; j >= 0; --j)
        {
            // Slots are filled from the last one back. A start already taken falls back up to two
            // candidates lower, so fewer than n may come out. The result holds start ticks, not
            // indices.
            const int index = (int) (spacing * j);
            for (int back = 0; back < 3; ++back)
            {
                const int start = starts[candidates[juce::jlimit (0, k - 1, index - back)]];
                if (! picked.contains (start))
                {
                    picked.add (start);
                    break;
                }
            }
        }
        picked.sort();
        return picked;
    }

    juce::Array<int> chordAt (const ChordGenerationState& state, int index)
    {
        return juce::isPositiveAndBelow (index, state.chords.size()) ? state.chords.getReference (index)
                                                                     : juce::Array<int>();
    }
}

void PassingChords::wrapBass (ChordGenerationState& state)
{
    const int ceiling = state.rootBassNote + 6;
    // Each note drops by the rounded-up number of octaves it lies above the ceiling, computed in
    // 64 bits. Root 36 gives ceiling 42, and 55 drops two octaves to 31.
    for (auto& b : state.bassNotes)
        if (b > ceiling)
            b -= 12 * (int) (((juce::int64) b - ceiling + 11) / 12);
}

void PassingChords::addPassingChords (ChordGenerationState& state, const juce::String& value)
{
    if (state.passingChordAlgorithms.isEmpty())
        return;

    // Quarter notes become ticks at 96 per quarter, the resolution ProgressionWriter writes.
    const double length = state.passingChordLengthInQuarterNotes * 96.0;
    int wanted = value.contains ("(") ? StringTools::getIntValueFromStringWithBraces (value, "(", ")") : 100;
    if (wanted < 1)
        return;

    auto& starts = state.harmonicRhythm;
    const int totalLength = state.totalLengthInTicks;
    if (starts.isEmpty())
        return;

    const auto candidates = candidatesFor (starts, length, totalLength);
    if (candidates.isEmpty())
        return;
    wanted = juce::jmin (wanted, candidates.size());

    for (auto p : pickStarts (starts, candidates, wanted))
    {
        // Starts are looked up again by tick because each insertion shifts the indices after it.
        const int z = starts.indexOf (p);
        if (z < 0)
            continue;

        // In front of chord 0 the passing chord closes the loop, so it is built from the last
        // chord and ends at totalLength.
        const int previous = z == 0 ? starts.size() - 1 : z - 1;
        const auto nextNotes = chordAt (state, z);
        const int nextBass = state.bassNotes[z];
        const double nextStart = z == 0 ? (double) totalLength : (double) starts[z];

        const auto& methods = state.passingChordAlgorithms;
        // A method is drawn at random for each passing chord.
        const auto method = methods[state.random.nextInt (methods.size())].toLowerCase();

        juce::Array<int> notes;
        int bass = 0;
        PassingChordMethods::make (method, chordAt (state, previous), state.bassNotes[previous], nextNotes, nextBass,
                                   state.scaleModel, state.random, notes, bass);
        ChordNotes::foldAndSort (notes);
        bass = ChordNotes::foldIntoMidiRange (bass);

        // Array::insert appends when the index lies beyond the end.
        const int at = z == 0 ? starts.size() : z;
        // The passing chord starts length + 1 ticks before the chord it leads into: with length 48
        // before 384 it starts at 335.
        starts.insert (at, tickFrom (nextStart - length - 1.0));
        state.bassNotes.insert (z == 0 ? state.bassNotes.size() : z, bass);
        state.chords.insert (z == 0 ? state.chords.size() : z, notes);
    }

    state.chordCount = starts.size();
}
