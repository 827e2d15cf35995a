/*
 * Picks a dance style's bass figures by name and turns them into one bass note per chord.
 * applyBassNotes strips the "from chordlist" prefix and looks up the figures. A random draw then
 * picks one of three layouts: repeat one figure, chain several, or stretch one over the chords.
 * The resulting list of scale degrees is at least chordCount long, and its first chordCount
 * entries are appended to state.bassNotes. A style without figures leaves bassNotes unchanged.
 */
#include "chords/StyleBassPatterns.h"

#include "chords/BassLineBuilder.h"

// The lists are function-local statics, so the returned reference stays valid after the call. The
// name must match exactly and is case-sensitive. Any other name gets the shared empty list.
const std::vector<StyleBassPatterns::Pattern>& StyleBassPatterns::getPatterns (const juce::String& style)
{
    static const std::vector<Pattern> trance {
        { 0, -1, -4, -3 }, { 0, 5, 2, 4 }, { 0, 1, 2, 2 }, { 0, -1, -2, -3 }, { 0, -1, -2, -1 },
        { 0, 2, -2, -1, 0, 2, -2, -4 }, { 0, 0, 1, 1 }, { 0, -2, -5, -1 }, { 0, -2, -1, -2 }, { 0, 1, 2, 1 },
        { 0, -1, -4, -4 }, { 0, -2, -4, -2 }, { 0, 2, 1, -2 }, { 0, 0, -2, -1, 2, 2, -1, -1 },
        { 0, 0, -2, 0, -1, -1, -2, -1 }, { 0, -2, -1, -4 }, { 0, 2, -2, -1 }, { 0, 3, -1, -1 }, { 0, 0, -2, -1 },
        { 0, 4, 1, 2 }, { 0, 2, -2, -2 }, { 0, 2, 4, -1 }, { 0, 1, -2, -2 }, { 0, 0, -2, -4, 0, 0, -2, -1 },
        { 0, -3, -1, -1 }, { 0, 2, -1, -2 }, { 0, 0, 2, -1 }, { 0, 2, -1, -2, 0, 2, -1, 2 },
        { 0, 0, 3, 5, 0, 0, -1, 3 }, { 0, -1, -4, -2 }, { 0, 0, 2, 1 }, { 3, 5, 0, 0 },
        { 0, 2, -2, -4, 0, 2, -2, -1 }, { 0, -3, -2, -2, 0, -5, -2, -2 }, { 0, 0, -2, -1, 0, 0, -4, -1 },
        { 0, -2, 2, -1 }, { 0, -1, -2, 2 }, { 0, 2, 4, -1, 0, 4, 2, 5 }, { 0, 0, 3, 5 },
        { 0, 2, -2, -4, 0, 2, -2, 3 }, { 3, 5, 0, 1 }, { 0, 3, 5, -1 }, { 0, -2, -4, -5 },
    };
    static const std::vector<Pattern> psytrance {
        { 0, 1, 2, -1 }, { 0, -1, 1, 2 }, { 0, -1, 2, 1 }, { 0, 2, -1, 1 },
        { 0, 1, -1, 2 }, { 0, 2, 1, -1 }, { 0, 2, 3, 1 }, { 0, 3, 2, -1 },
    };
    static const std::vector<Pattern> trap {
        { 0, 1, 0, 1 }, { 0, 3, 0, 3 }, { 0, 4, 0, 4 }, { 0, 3, 5, 0 }, { 0, 6, 3, 5 }, { 3, 0, 0, 4 }, { 0, 6, 5, 6 },
    };
    static const std::vector<Pattern> none;

    if (style == "trance")
        return trance;
    if (style == "psytrance")
        return psytrance;
    if (style == "trap")
        return trap;
    return none;
}

void StyleBassPatterns::applyBassNotes (ChordGenerationState& state, const juce::String& value)
{
    // Removes the prefix and the spaces around the rest, so "from chordlist trance" becomes
    // "trance".
    const auto& patterns = getPatterns (value.replace ("from chordlist", "").trim());
    if (patterns.empty())
        return;

    const int count = state.chordCount;
    const int patternCount = (int) patterns.size();
    // Gives a value 0 to 99. Values 0 to 79 repeat one figure, 80 to 89 chain figures, and 90 to
    // 99 stretch one figure.
    const int way = state.random.nextInt (5678) % 100;
    std::vector<int> degrees;

    if (way <= 79)
    {
        // One figure, repeated whole.
        const auto& pattern = patterns[(size_t) state.random.nextInt (patternCount)];
        // Whole figures are appended until there are at least count degrees. With count 6 and a
        // 4-step figure this gives 8 degrees, and the last 2 are never used.
        while ((int) degrees.size() < count)
            degrees.insert (degrees.end(), pattern.begin(), pattern.end());
    }
    else if (way <= 89)
    {
        // Figures strung together, each unlike the one before where ten draws allow.
        const Pattern* last = nullptr;
        while ((int) degrees.size() < count)
        {
            const Pattern* next = &patterns[(size_t) state.random.nextInt (patternCount)];
            // Compares figures by content, not position. After ten draws in total, a repeat of the
            // previous figure is kept.
            for (int draws = 1; last != nullptr && *next == *last && draws < 10; ++draws)
                next = &patterns[(size_t) state.random.nextInt (patternCount)];
            degrees.insert (degrees.end(), next->begin(), next->end());
            last = next;
        }
    }
    else
    {
        // One figure stretched over the chords.
        const auto& pattern = patterns[(size_t) state.random.nextInt (patternCount)];
        const auto length = (int) pattern.size();
        for (int p = 0; p < count; ++p)
            degrees.push_back (pattern[(size_t) juce::jmin ((int) ((double) length * p / count), length - 1)]);
    }

    // Each branch leaves at least count degrees, so only the first count are read. With a chord
    // count of 0 nothing is added.
    for (int p = 0; p < count; ++p)
        state.bassNotes.add (BassLineBuilder::noteForDegreeWithOctaves (state.scaleNotes, degrees[(size_t) p]));
}
