/*
 * Implements the two rules the header declares. applyBarsAndChords sets the bar count, the chord
 * count and the total length in ticks. applyBassNotes clears state.bassNotes and refills it by the
 * method the value names. The "generated" walk and both "from algorithm" variants are built here
 * from state.random, the scale and the chord count; the chordlist methods are passed to
 * StyleBassPatterns and ChordDegreeCodes. Every method turns scale degrees into notes through
 * noteForDegreeDirect or noteForDegreeWithOctaves, which count from note 36 and fold the result
 * into 0..127.
 */
#include "chords/BassLineBuilder.h"
#include "chords/ChordNotes.h"

#include <limits>

#include "chords/ChordDegreeCodes.h"
#include "chords/StyleBassPatterns.h"
#include "harmony/ScaleModel.h"
#include "tools/StringTools.h"

namespace
{
// Degree 0 of the scale sounds at this note plus its scale offset.
constexpr int bassRegion = 36;
// 4 * 384 = 1536.
constexpr int fifthBarStart = 4 * BassLineBuilder::ticksPerBar;

//==============================================================================
// "generated": a walk over the degrees; the forward walk starts on the root, the backward
// one is reversed at the end so that it ends there.
const juce::Array<int>& nextDegrees (bool forward, int previous)
{
    // Row n lists the degrees that may follow degree n. For example, from 0 any of 1 to 6 may
    // follow, and from 4 only 0.
    static const juce::Array<int> forwardRows[] = { { 1, 2, 3, 4, 5, 6 }, { 4, 6 }, { 5 }, { 4, 6 }, { 0 }, { 1, 3 }, { 0, 2 } };
    static const juce::Array<int> backwardRows[] = { { 4, 6 }, { 0, 5 }, { 0, 6 }, { 0, 5 }, { 0, 1, 3 }, { 0, 2 }, { 0, 1, 3 } };
    // A previous degree outside 0..6 uses the nearest row.
    const int row = juce::jlimit (0, 6, previous);
    return forward ? forwardRows[row] : backwardRows[row];
}

// The seed of the source for one position of the walk: mixed from the generation's
// source without drawing from it, so that one seed repeats the whole generation.
juce::int64 positionSeed (juce::int64 generationSeed, int position)
{
    // Unsigned arithmetic lets the multiply-add wrap around instead of overflowing a signed value.
    return ChordGenerationState::scrambleSeed ((juce::int64) ((juce::uint64) generationSeed + 0x632be59bd9b4e019ULL * (juce::uint64) position));
}

// Position 0 is always degree 0, and each later degree is drawn from the row of the one before.
// Only the direction draw advances state.random; each position draws from its own source built by
// positionSeed.
void applyGenerated (ChordGenerationState& state)
{
    const bool forward = state.random.nextInt (2) == 1;
    // The seed is read after the direction draw, so the direction and every position depend on one
    // starting state.
    const auto generationSeed = state.random.getSeed();
    int degree = 0;

    for (int position = 0; position < state.chordCount; ++position)
    {
        if (position > 0)
        {
            juce::Random positionRandom (positionSeed (generationSeed, position));
            const auto& candidates = nextDegrees (forward, degree);
            degree = candidates[positionRandom.nextInt (candidates.size())];
        }
        // With noteForDegreeDirect, a degree the scale lacks (5 or 6 on a five-note scale) plays
        // note 36.
        state.bassNotes.add (BassLineBuilder::noteForDegreeDirect (state.scaleNotes, degree));
    }

    // Reversing moves the opening root to the end, so a backward line lands on degree 0.
    if (! forward)
        std::reverse (state.bassNotes.begin(), state.bassNotes.end());
}

//==============================================================================
// "from algorithm": an opening, a cadence and free choices with phrase extensions.
bool isMinorScale (const ScaleModel& scale)
{
    // A scale whose name is not in this list counts as major.
    static const juce::StringArray minorNames { "Blues", "Minor", "Harmonic Minor", "Melodic Minor", "Minor Pentatonic",
                                                "Aeolian", "Dorian", "Phrygian", "Locrian", "Dorian Pentatonic" };
    return minorNames.contains (scale.scaleNames[scale.scaleNumber]);
}

// Ignores the previous degree. 40% of draws give 3 or 4. For minor, 40% give one of 2, 5 and 6,
// 15% give 0 and 5% give 1. For major, 30% give one of 1, 2 and 5, and 30% give any of 0 to 5. The
// inner nextInt calls do not change r.
int freeDegreeFirstVariant (juce::Random& random, bool minor)
{
    static const juce::Array<int> minorMiddle { 2, 5, 6 };
    static const juce::Array<int> majorMiddle { 1, 2, 5 };
    const double r = random.nextDouble();

    if (r < 0.4)
        return 3 + random.nextInt (2);

    if (minor)
    {
        if (r < 0.8)
            return minorMiddle[random.nextInt (3)];
        return r < 0.95 ? 0 : 1;
    }

    if (r < 0.7)
        return majorMiddle[random.nextInt (3)];
    return random.nextInt (6);
}

// In 17% of draws the result is any of six degrees. Otherwise it comes from the row of the
// previous degree, where a repeated entry weights the choice: after degree 1 in major, 4 comes two
// times in three.
int freeDegreeSecondVariant (juce::Random& random, bool minor, int previous)
{
    static const juce::Array<int> minorAny { 0, 2, 3, 4, 5, 6 };
    static const juce::Array<int> majorAny { 0, 1, 2, 3, 4, 5 };
    static const juce::Array<int> minorRows[] = { { 2, 3, 4, 5, 1 }, { 4, 4, 6, 6, 3 }, { 5, 5, 5, 3, 4 }, { 4, 4, 6, 1 },
                                                  { 5, 5, 0 }, { 3, 3, 1, 4 }, { 0, 4, 4 } };
    static const juce::Array<int> majorRows[] = { { 2, 3, 4, 5, 1 }, { 4, 4, 6 }, { 5, 5, 3 }, { 4, 4, 6, 1 },
                                                  { 5, 5, 0 }, { 3, 1 }, { 0, 2 } };

    if (random.nextDouble() < 0.17)
        return (minor ? minorAny : majorAny)[random.nextInt (6)];

    const auto& row = (minor ? minorRows : majorRows)[juce::jlimit (0, 6, previous)];
    return row[random.nextInt (row.size())];
}

// Replaces the degree just appended when it equals first, then appends the turn.
void appendTurn (juce::Array<int>& degrees, int first)
{
    // Example: [0, 2, 1] with first 1 becomes [0, 2, 1, 4, 0], and [0, 2, 5] becomes [0, 2, 5, 1,
    // 4, 0].
    if (degrees.getLast() == first)
        degrees.removeLast();
    degrees.addArray ({ first, 4, 0 });
}

void applyFromAlgorithm (ChordGenerationState& state, bool secondVariant)
{
    auto& random = state.random;
    const int count = state.chordCount;
    const bool minor = isMinorScale (state.scaleModel);

    // r0 is drawn before the count check, so the source advances once even with no chords. The
    // same r0 decides both the cadence kind and the opening.
    const double r0 = random.nextDouble();
    if (count <= 0)
        return;

    // With fewer than six chords: r0 below 0.7 gives a half cadence and a root opening; 0.7 to 0.9
    // gives a full cadence with the root first; 0.9 and above gives a full cadence with a free
    // first degree. For example, count 4 and r0 0.8 give [0, free, 3 or 4, 0].
    const bool halfCadence = r0 < (count >= 6 ? 0.75 : 0.7);
    const bool opensOnRoot = count >= 6 || r0 < 0.9;
    juce::Array<int> degrees;

    while (degrees.size() < count)
    {
        const int i = degrees.size();

        // In a full cadence the last degree is the root, and the cadence degree comes just before
        // it.
        if (! halfCadence && i == count - 1)
        {
            degrees.add (0);
        }
        else if (i == 0 && opensOnRoot)
        {
            degrees.add (0);
        }
        else if ((halfCadence && i == count - 1 && count >= 4) || (! halfCadence && i == count - 2 && count != 1))
        {
            // The cadence goes to 4 with 70% chance, else to 3. It is swapped when the degree
            // before already holds it, so the line does not repeat a note.
            const bool toFifth = random.nextDouble() < 0.7;
            int cadence = toFifth ? 4 : 3;
            if (i > 0 && degrees[i - 1] == cadence)
                cadence = toFifth ? 3 : 4;
            degrees.add (cadence);
        }
        else
        {
            // At the first position the comparison value is 0, so a line that does not open on the
            // root starts away from it.
            const int previous = i > 0 ? degrees[i - 1] : 0;
            int degree;
            // Redrawn until the degree differs from the one before.
            do
                degree = secondVariant ? freeDegreeSecondVariant (random, minor, previous)
                                       : freeDegreeFirstVariant (random, minor);
            while (degree == previous);
            degrees.add (degree);

            // A turn is only allowed while at least four positions remain, so its at most three
            // new degrees never push the line past count. The turn always ends on the root.
            if (i < count - 3 && random.nextDouble() < 0.15)
            {
                if (minor && random.nextDouble() < 0.5)
                    appendTurn (degrees, 3);
                else
                    appendTurn (degrees, 1);
            }

            // From nine degrees on, a 25% chance repeats three consecutive earlier degrees,
            // starting at k in 0..size-4. This only happens when the line stays shorter than count
            // afterwards.
            if (degrees.size() >= 9 && random.nextDouble() < 0.25 && degrees.size() + 3 < count)
            {
                const int k = random.nextInt (degrees.size() - 3);
                const int first = degrees[k], second = degrees[k + 1], third = degrees[k + 2];
                // When the copied phrase starts with the current last degree, that degree is
                // dropped so no note sounds twice in a row.
                if (first == degrees.getLast())
                    degrees.removeLast();
                degrees.addArray ({ first, second, third });
            }
        }
    }

    for (int p = 0; p < count; ++p)
    {
        // A long line comes home at bar 5; a chord without a start is not there.
        const bool startsBarFive = p < state.harmonicRhythm.size() && (state.harmonicRhythm[p] & ~1) == fifthBarStart;
        // With seven or more chords, a chord whose harmonicRhythm value is 1536 or 1537 (the
        // lowest bit is masked off) plays the root. Positions beyond harmonicRhythm keep their
        // drawn degree.
        const int degree = count >= 7 && startsBarFive ? 0 : degrees[p];
        // noteForDegreeWithOctaves lets a degree beyond the scale climb an octave: degree 6 on a
        // five-note scale gives 48 + scaleNotes[1].
        state.bassNotes.add (BassLineBuilder::noteForDegreeWithOctaves (state.scaleNotes, degree));
    }
}
}

//==============================================================================
int BassLineBuilder::readLeadingInteger (const juce::String& text)
{
    auto t = text.getCharPointer();
    while (t.isWhitespace())
        ++t;

    bool negative = false;
    if (*t == '-' || *t == '+')
        negative = t.getAndAdvance() == '-';

    juce::int64 value = 0;
    // Accumulation is capped at INT_MAX + 1, so the int64 never overflows and "-2147483648" still
    // reaches INT_MIN. "99999999999" becomes INT_MAX, and "  -12abc" gives -12.
    for (; t.isDigit(); ++t)
        value = juce::jmin<juce::int64> (value * 10 + (*t - '0'), (juce::int64) std::numeric_limits<int>::max() + 1);

    value = negative ? -value : value;
    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
}

int BassLineBuilder::noteForDegreeDirect (const juce::Array<int>& scaleNotes, int degree)
{
    // A degree outside the scale falls back to offset 0.
    const int offset = juce::isPositiveAndBelow (degree, scaleNotes.size()) ? scaleNotes.getUnchecked (degree) : 0;
    return ChordNotes::foldIntoMidiRange (bassRegion + offset);
}

int BassLineBuilder::noteForDegreeWithOctaves (const juce::Array<int>& scaleNotes, int degree)
{
    const int n = scaleNotes.size();
    if (n == 0)
        return bassRegion;

    // Floor division. With seven notes, degree -1 gives octave -1 and index 6, so the note is 24 +
    // scaleNotes[6]; degree 9 gives octave 1 and index 2. Working in int64 keeps the negation of
    // INT_MIN from overflowing.
    const int octave = degree >= 0 ? degree / n : -((-(juce::int64) degree + n - 1) / n);
    const int index = (int) ((juce::int64) degree - (juce::int64) octave * n);
    const auto note = (juce::int64) bassRegion + 12 * (juce::int64) octave + scaleNotes.getUnchecked (index);
    // The note is limited before it is narrowed to int, so extreme degrees cannot overflow the
    // cast.
    return ChordNotes::foldIntoMidiRange ((int) juce::jlimit<juce::int64> (-1000000, 1000000, note));
}

void BassLineBuilder::applyBarsAndChords (ChordGenerationState& state, const juce::String& value)
{
    const auto items = StringTools::getStringArrayFromString (value, ",", false);
    if (items.size() != 2)
        return;

    // "8,16" gives 8 bars, 16 chords and 3072 ticks. An item without digits reads as 0, which
    // becomes 1 bar or 0 chords.
    state.barCount = juce::jlimit (minBars, maxBars, readLeadingInteger (items[0]));
    state.chordCount = juce::jlimit (minChords, maxChords, readLeadingInteger (items[1]));
    state.totalLengthInTicks = state.barCount * ticksPerBar;
}

void BassLineBuilder::applyBassNotes (ChordGenerationState& state, const juce::String& value)
{
    state.bassNotes.clear();
    // Matching ignores case. "from algorithm 2" selects the second variant; any other text after
    // "from algorithm" selects the first.
    const auto method = value.toLowerCase();

    if (method == "generated")
        applyGenerated (state);
    else if (method.startsWith ("from algorithm"))
        applyFromAlgorithm (state, method.replace ("from algorithm", "").trim() == "2");
    else if (method.startsWith ("from chordlist"))
        StyleBassPatterns::applyBassNotes (state, method);
    else if (method == "from quenlow chordlist")
        ChordDegreeCodes::applyBassNotes (state);
}
