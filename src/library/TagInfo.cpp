/*
 * Parses and writes the "category:value" form of a tag; the header gives the splitting rules.
 */
#include "library/TagInfo.h"

TagInfo TagInfo::fromString (const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text, ":", "\"");

    if (pieces.size() != 2)
        return {};

    return { pieces[0].trim(), pieces[1].trim() };
}

juce::String TagInfo::toString() const
{
    return category.trim() + ":" + value.trim();
}
