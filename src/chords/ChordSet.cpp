/*
 * Holds a fixed table of named chord sets and turns one row into a ChordSet by splitting its
 * blank-separated type lists. The table's names are the only names forName and getNames know.
 */
#include "chords/ChordSet.h"

namespace
{
    // One row per set: the four type lists in ChordSet's tier order, then the two inversion flags.
    struct Entry
    {
        const char* name;
        const char* root;
        const char* degree;
        const char* fallback;
        const char* last;
        bool degreeInversions;
        bool fallbackInversions;
    };

    // Lists are blank-separated. The augmented triad is "+5" in the vocabulary.
    const Entry entries[] = {
        { "standard3", "major m", "major m dim", "", "", false, false },
        { "standard4", "7 m7 maj7", "6 7 m6 m7 maj7 m7-5", "", "", false, false },
        { "nicestandard3", "major m", "major m", "major m", "", false, true },
        { "nicestandard4", "7 m7 maj7", "6 7 m6 m7 maj7", "6 7 m6 m7 maj7", "", false, true },
        { "jazzy", "maj9 m9 9", "maj9 m9 9 7 m7", "maj9 m9 9 m6 6 7 m7", "7 m7 maj7", false, true },
        { "dark1", "major m dim", "sus2 sus4 dim m 5", "sus2 sus4 dim m", "major m dim 5 +5", false, true },
        { "complex1", "major m dim 7 9 m7 m9",
          "7 9 m7 m9 sus2 sus4 7sus2 7sus4 7-5 m7-5 7+5 m7+5 7+5-9 m7+5-9 m7-9 7-9",
          "7 9 m7 m9 sus2 sus4 7sus2 7sus4 7-5 m7-5 7+5 m7+5 7+5-9 m7+5-9 m7-9 7-9",
          "major m dim +5", false, true },
        { "complex2", "9 m9 maj9 7 m7 maj7",
          "9sus4 7sus2 7sus4 m7-5 9 m9 maj9 7 m7 maj7 7-9 m7-9 7+5-9 m7+5-9",
          "9sus4 7sus2 7sus4 m7-5 9 m9 11 m11 maj11 maj9 11+ m11+ 7-9 m7-9 7+5-9 m7+5-9 11+ m11+",
          "major m dim +5", false, true },
        { "jazzymild", "7 maj7 m7", "7 maj7 m7", "m6 6 maj7 m7", "7 m7 maj7", false, true },
        { "jazzyheavy", "11 m11 maj11 m9 maj9 9", "11 m11 maj11 m9 maj9 9", "7 maj7 m7 11 m11 maj11 m9 maj9 9",
          "7 m7 maj7", true, true },
        { "nines", "maj9 m9 9", "maj9 m9 9", "maj9 m9 9", "7 m7 maj7", false, true },
        { "heavenly", "hvn", "hvn", "maj9 m9 9", "7 m7 maj7", false, false },
        { "sus1", "major m 7 m7 maj7", "sus2 sus4", "sus2 sus4", "major m 7 m7 maj7", false, true },
        { "trance1", "major m", "major m", "sus2 sus4 major m", "major m", false, true },
        { "psytrance1", "major m", "major m sus2 sus4", "sus2 sus4 major m", "major m", false, true },
        { "trance2", "7_noBass m7_noBass maj7_noBass major m",
          "m7+5_noBass 7+5_noBass m7-5_noBass 7-5_noBass 6_noBass m6_noBass", "major m sus2 sus4",
          "major m sus2 sus4", false, false },
    };

    juce::StringArray namesOf (const char* list)
    {
        // An empty list text gives an empty array, so "" means no types in that tier.
        return juce::StringArray::fromTokens (list, " ", "");
    }
}

ChordSet ChordSet::forName (const juce::String& name)
{
    ChordSet set;
    // Names are compared exactly, case included, so callers pass them lower-cased; the first
    // matching row wins.
    for (auto& e : entries)
        if (name == e.name)
        {
            set.rootChordTypes = namesOf (e.root);
            set.degreeChordTypes = namesOf (e.degree);
            set.fallbackChordTypes = namesOf (e.fallback);
            set.lastChordTypes = namesOf (e.last);
            set.degreeInversions = e.degreeInversions;
            set.fallbackInversions = e.fallbackInversions;
            break;
        }
    // An unknown name leaves all four lists empty and both inversion flags false.
    return set;
}

juce::StringArray ChordSet::getNames()
{
    juce::StringArray names;
    for (auto& e : entries)
        names.add (e.name);
    return names;
}
