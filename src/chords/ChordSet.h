#pragma once

#include <juce_core/juce_core.h>

// A named vocabulary of chord types in four tiers, as used to build chords on bass notes.
// Names are those of the scale model's chord vocabulary.
struct ChordSet
{
    juce::StringArray rootChordTypes;
    juce::StringArray degreeChordTypes;
    juce::StringArray fallbackChordTypes;
    juce::StringArray lastChordTypes;
    bool degreeInversions = false;
    bool fallbackInversions = false;

    // The set of that (lower-case) name; an unknown name gives four empty lists.
    static ChordSet forName (const juce::String& name);
    // Every name that forName knows.
    static juce::StringArray getNames();
};
