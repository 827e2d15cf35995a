#pragma once

#include <juce_core/juce_core.h>

// Static helpers shared by every part of the plug-in.
class Tools
{
public:
    //==============================================================================
    // Folders

    // documents folder / "Tavernel" / name: the user's documents folder, or with shared
    // true the documents folder shared by all users of the machine. Creates nothing.
    static juce::File getBaseDirectory (const juce::String& name, bool shared);

    //==============================================================================
    // Version texts ("2.6.0")

    // The first two dot-separated parts joined by "." ("2.6.0" -> "2.6"); a text with
    // fewer than two parts comes back unchanged.
    static juce::String getSmallVersionString (const juce::String& version);

    // Compares the first four parts as integers (missing parts count 0, a part reads as
    // its leading number); true only when the first version is the bigger one.
    static bool isVersionString1BiggerThanVersionString2 (const juce::String& version1,
                                                          const juce::String& version2);

    //==============================================================================
    // XML-safe text: backslash, "/", "<", ">" and "&" are replaced by word escapes
    // ("__BACKSLASH__", "__SLASH__", "__LT__", "__GT__", "__AND__") and back.
    static juce::String makeStringXmlSave (const juce::String& text);
    static juce::String getStringFromSaveXml (const juce::String& text);

private:
    static juce::StringArray splitVersionString (const juce::String& version);
};
