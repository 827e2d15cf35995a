#pragma once

#include <juce_core/juce_core.h>

// One preset tag: a category and a value, written "category:value".
struct TagInfo
{
    juce::String category;
    juce::String value;

    // Splits at ":" (a colon between double quotes does not split; quotes stay). Exactly
    // two pieces give the trimmed category and value; anything else an empty tag.
    static TagInfo fromString (const juce::String& text);

    // The written form: trimmed category, ":", trimmed value (a lone ":" for an empty tag).
    juce::String toString() const;

    // Letter case counts.
    bool operator== (const TagInfo& other) const { return category == other.category && value == other.value; }
    bool operator!= (const TagInfo& other) const { return ! operator== (other); }
};
