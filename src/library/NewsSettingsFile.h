#pragma once

#include <juce_core/juce_core.h>

// "settings.dat" of the news folder: five tagged lines with "\r\n" ends.
class NewsSettingsFile
{
public:
    struct Values
    {
        bool workWithGlobalInformation = true;
        bool workWithProductInformation = true;
        juce::String whenShouldWeCheckTheServerForInformationNextTime;
        juce::String showThisFileGlobal;
        juce::String showThisFileProduct;
    };

    // The defaults, overwritten by each tag the text holds. A message name that is not a
    // plain name reads as "".
    static Values parse (const juce::String& text);

    // The defaults when the file is missing, a folder or unreadable.
    static Values read (const juce::File& file);

    static juce::String format (const Values& values);

    static bool write (const juce::File& file, const Values& values);
};
