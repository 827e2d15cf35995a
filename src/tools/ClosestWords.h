#pragma once

#include <juce_core/juce_core.h>

// The words of a list that come closest to one a user typed and the list does not hold,
// for a message that names them. Pure functions; safe on any thread.
namespace ClosestWords
{
// Those equal to typed ignoring case, when there are any; else those within a few edits
// of it ignoring case (one for every three characters typed, one at least), nearest first,
// then those that hold it or that it holds (from three characters typed on). At most
// maxWords, each once, in the list's order where they are as close.
juce::StringArray of (const juce::String& typed, const juce::StringArray& words, int maxWords = 5);

// The fewest characters inserted, removed or replaced that turn a into b.
int editDistance (const juce::String& a, const juce::String& b);
}
