#include "library/TvlUpdatesAndMessages.h"

#include "tools/StringTools.h"

TvlUpdatesAndMessages::TvlUpdatesAndMessages()
    : juce::Thread ("TvlUpdatesAndMessages")
{
}

TvlUpdatesAndMessages::~TvlUpdatesAndMessages()
{
    stopThread (2000);
}

void TvlUpdatesAndMessages::addTag (const juce::String& tag)
{
    tags.add (tag);
    if (tag == "devMode")
        devMode = true;
}

void TvlUpdatesAndMessages::run()
{
    // The message fetch itself belongs to the news subsystem; a disabled service fetches nothing.
    ++passCounter;
}

void TvlUpdatesAndMessages::loadThisInformation (const juce::String& name)
{
    information.clear();
    currentInformationName = name;

    const auto file = folder.getChildFile (name + ".dat");
    const auto text = file.existsAsFile() ? file.loadFileAsString() : juce::String();

    const std::pair<const char*, const char*> keys[] = { { "theme", "A" }, { "h1", "" }, { "h2", "" }, { "url", "" },
                                                         { "version", "" }, { "onlyShowFor", "" }, { "doNotShowFor", "" },
                                                         { "relevantUntil", "" }, { "buttonText", "More info" } };

    for (const auto& [key, fallback] : keys)
        information.set (key, text.contains ("<" + juce::String (key) + ">") ? StringTools::getContentBetweenTags (text, key)
                                                                             : juce::String (fallback));
}

juce::String TvlUpdatesAndMessages::getInformationData (const juce::String& key, const juce::String& fallback) const
{
    return information.containsKey (key) ? information[key].trim() : fallback;
}

bool TvlUpdatesAndMessages::thisInformationWasReadAlready (const juce::String& name) const
{
    return folder.getChildFile (name + ".read").existsAsFile();
}

void TvlUpdatesAndMessages::flagThisInformationAsRead (const juce::String& name)
{
    folder.getChildFile (name + ".read").replaceWithText ("1");

    bool cleared = false;
    for (auto* waiting : { &showThisFileGlobal, &showThisFileProduct })
        if (*waiting == name)
        {
            waiting->clear();
            cleared = true;
        }

    if (cleared)
        storeSettingStates();
}

void TvlUpdatesAndMessages::storeSettingStates()
{
    const auto line = [] (const char* tag, const juce::String& value)
    {
        return "<" + juce::String (tag) + "> " + value + " </" + tag + ">\r\n";
    };

    settingsFile.replaceWithText (line ("workWithGlobalInformation", workWithGlobalInformation ? "1" : "0")
                                  + line ("workWithProductInformation", workWithProductInformation ? "1" : "0")
                                  + line ("whenShouldWeCheckTheServerForInformationNextTime", whenShouldWeCheckTheServerForInformationNextTime)
                                  + line ("showThisFileGlobal", showThisFileGlobal)
                                  + line ("showThisFileProduct", showThisFileProduct));
}
