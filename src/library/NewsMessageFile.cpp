/*
 * Checks message names, maps them to their ".dat" and ".read" files in a folder, and reads a
 * message's tagged values. Every file-producing call goes through isValidName first, so an invalid
 * name yields juce::File() instead of a path.
 */
#include "library/NewsMessageFile.h"

#include "tools/StringTools.h"

bool NewsMessageFile::isValidName (const juce::String& name)
{
    if (name.isEmpty() || name.length() > 64)
        return false;

    for (int i = 0; i < name.length(); ++i)
    {
        const auto c = name[i];
        // Only ASCII letters and digits count, so accented letters are rejected.
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');

        // "_" and "-" are allowed after the first character only: "a-b" passes, while "-ab" and
        // "a.b" fail, so dots and separators never appear.
        if (! letterOrDigit && (i == 0 || (c != '_' && c != '-')))
            return false;
    }

    return true;
}

juce::String NewsMessageFile::validNameOrEmpty (const juce::String& name)
{
    return isValidName (name) ? name : juce::String();
}

juce::File NewsMessageFile::messageFile (const juce::File& folder, const juce::String& name)
{
    return isValidName (name) ? folder.getChildFile (name + ".dat") : juce::File();
}

juce::File NewsMessageFile::readMarker (const juce::File& folder, const juce::String& name)
{
    return isValidName (name) ? folder.getChildFile (name + ".read") : juce::File();
}

const std::vector<NewsMessageFile::Tag>& NewsMessageFile::tags()
{
    static const std::vector<Tag> list {
        { "theme", "A" }, { "h1", "" }, { "h2", "" }, { "url", "" }, { "version", "" },
        { "onlyShowFor", "" }, { "doNotShowFor", "" }, { "relevantUntil", "" }, { "buttonText", "More info" }
    };
    return list;
}

juce::StringPairArray NewsMessageFile::valuesOf (const juce::String& text)
{
    juce::StringPairArray values;

    for (const auto& tag : tags())
    {
        const juce::String key (tag.key);
        // A missing opening tag gives the fallback, e.g. "More info" for buttonText and "A" for
        // theme.
        values.set (key, text.contains ("<" + key + ">") ? StringTools::getContentBetweenTags (text, key)
                                                         : juce::String (tag.fallback));
    }

    return values;
}

bool NewsMessageFile::hasHeadline (const juce::String& text)
{
    return StringTools::getContentBetweenTags (text, "h1").isNotEmpty();
}
