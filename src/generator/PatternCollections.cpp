/*
 * Keeps each name and its list at the same index of two parallel arrays; set overwrites in place
 * or appends to both, so the indexes stay aligned.
 */
#include "generator/PatternCollections.h"

void PatternCollections::set (const juce::String& name, const juce::StringArray& newValues)
{
    const int index = names.indexOf (name);

    if (index >= 0)
    {
        values.getReference (index) = newValues;
        return;
    }

    names.add (name);
    values.add (newValues);
}

const juce::StringArray* PatternCollections::find (const juce::String& name) const
{
    const int index = names.indexOf (name);
    // The pointer goes into the values array, so a later set that appends may move it.
    return index >= 0 ? &values.getReference (index) : nullptr;
}

bool PatternCollections::operator== (const PatternCollections& other) const
{
    return names == other.names && values == other.values;
}
