#pragma once

#include <juce_core/juce_core.h>

// Text helpers of the step token and pattern string readers. Both run in linear time,
// so long or hostile texts cannot stall the message thread.
struct PatternTextTools
{
    // The text with every occurrence of what removed (scanning left to right).
    static juce::String removeEvery (const juce::String& text, const juce::String& what, bool ignoreCase);

    // Splits at separator, keeping empty pieces; an empty text gives no pieces. At most
    // maxPieces pieces are stored; the return value counts all of them.
    static int split (const juce::String& text, juce::juce_wchar separator, int maxPieces, juce::StringArray& pieces);
};
