#pragma once

#include <juce_core/juce_core.h>

// Describes preset files by tags for the preset database and its package strip.
class TagGenerator
{
public:
    virtual ~TagGenerator() = default;

    // The tags of a preset page file; empty when the file cannot be read as a page.
    // The text argument is not used.
    virtual juce::StringArray generateTags (const juce::File& file, const juce::String& unused) = 0;

    // "Package:" followed by the name of the package folder (a sub-folder of a "presets"
    // folder) that the file or folder lies in; empty when it lies in none.
    virtual juce::String getPackageTagStringForFileOrDirectory (const juce::File& fileOrDirectory) = 0;
};
