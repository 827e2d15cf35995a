#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// Describes preset files by tags for the preset database and its package strip.
class TagGenerator
{
public:
    virtual ~TagGenerator() = default;

    // What one scan reads its files into. Made and deleted on the message thread, used by
    // that scan only (on any thread).
    class Scratch
    {
    public:
        virtual ~Scratch() = default;
    };

    virtual std::unique_ptr<Scratch> makeScratch() = 0;

    // The tags of a preset page file; empty when the file cannot be read as a page.
    // The text argument is not used. Without a scratch the call makes one of its own, so
    // it then belongs on the message thread.
    virtual juce::StringArray generateTags (const juce::File& file, const juce::String& unused,
                                            Scratch* scratch = nullptr) = 0;

    // "Package:" followed by the name of the package folder (a sub-folder of a "presets"
    // folder) that the file or folder lies in; empty when it lies in none.
    virtual juce::String getPackageTagStringForFileOrDirectory (const juce::File& fileOrDirectory) = 0;
};
