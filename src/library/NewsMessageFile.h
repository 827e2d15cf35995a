#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// The files of the news folder that belong to one message: "<name>.dat" with the maker's
// tagged text and "<name>.read" once it was dismissed. Message names come from the server
// and from "settings.dat"; only plain names are used, so a name can never lead out of the
// folder or into another address.
class NewsMessageFile
{
public:
    NewsMessageFile() = delete;

    // A letter or digit, then up to 63 letters, digits, "_" or "-".
    static bool isValidName (const juce::String& name);

    // name itself when valid, else "".
    static juce::String validNameOrEmpty (const juce::String& name);

    // juce::File() for a name that is not valid.
    static juce::File messageFile (const juce::File& folder, const juce::String& name);
    static juce::File readMarker (const juce::File& folder, const juce::String& name);

    struct Tag
    {
        const char* key;
        const char* fallback;   // when the file or the tag is missing
    };

    // The nine keys of a message in the order they are read.
    static const std::vector<Tag>& tags();

    // Each key's value: the trimmed text between its tags when the text holds the
    // opening tag, else the key's fallback.
    static juce::StringPairArray valuesOf (const juce::String& text);

    // A text is worth keeping as a message only when it has a headline.
    static bool hasHeadline (const juce::String& text);
};
