#pragma once

#include <juce_core/juce_core.h>

// Named lists of texts (pattern strings, or number lists for curves) that page scripts
// pick from. Keeps the order in which names were first set. Immutable once a render
// reads it: the generator swaps in a new shared copy instead of changing one in use.
class PatternCollections
{
public:
    // Replaces the list of that name, or appends a new name.
    void set (const juce::String& name, const juce::StringArray& values);
    // The list of that name; null when there is none.
    const juce::StringArray* find (const juce::String& name) const;
    int size() const noexcept { return names.size(); }
    const juce::String& getName (int index) const noexcept { return names.getReference (index); }
    const juce::StringArray& getValues (int index) const noexcept { return values.getReference (index); }
    bool operator== (const PatternCollections& other) const;

private:
    juce::StringArray names;
    juce::Array<juce::StringArray> values;
};
