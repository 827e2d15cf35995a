#pragma once

#include <juce_core/juce_core.h>

class ScaleModel;

// The ways a passing chord is made from the chord before it and the chord it leads into:
// "inversion", "movetopnoteup", "movetopnotecloser", "sus", "bass" and "test".
class PassingChordMethods
{
public:
    PassingChordMethods() = delete;

    // Writes the passing chord's notes (unsorted) and its bass. method is lower-case; an
    // unknown method copies the previous notes. The bass is the previous bass unless the
    // method moves it.
    static void make (const juce::String& method,
                      const juce::Array<int>& previousNotes, int previousBass,
                      const juce::Array<int>& nextNotes, int nextBass,
                      const ScaleModel& scale, juce::Random& random,
                      juce::Array<int>& notes, int& bass);
};
