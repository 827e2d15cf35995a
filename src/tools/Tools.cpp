/*
 * Small static helpers: the plug-in's documents folder path, version-text splitting and
 * comparison, and a reversible word escape for characters that are unsafe in XML. Both version
 * functions split through splitVersionString. The escape pair shares one replacement table, so
 * encoding and decoding walk the same pairs in the same order.
 */
#include "tools/Tools.h"

#include "tools/LeadingNumbers.h"

#include <array>

juce::File Tools::getBaseDirectory (const juce::String& name, bool shared)
{
    const auto documents = juce::File::getSpecialLocation (shared ? juce::File::commonDocumentsDirectory
                                                                  : juce::File::userDocumentsDirectory);
    return documents.getChildFile ("Tavernel").getChildFile (name);
}

juce::StringArray Tools::splitVersionString (const juce::String& version)
{
    // Split at every "."; a double quote opens and closes a stretch in which dots do not
    // split, and empty parts are kept ("1..2" has three parts).
    juce::StringArray parts;
    parts.addTokens (version, ".", "\"");
    return parts;
}

juce::String Tools::getSmallVersionString (const juce::String& version)
{
    const auto parts = splitVersionString (version);

    // For example, "7" has one part and comes back as "7", while "2.6.0" splits into 2, 6 and 0
    // and gives "2.6".
    if (parts.size() < 2)
        return version;

    return parts[0] + "." + parts[1];
}

bool Tools::isVersionString1BiggerThanVersionString2 (const juce::String& version1, const juce::String& version2)
{
    constexpr int numParts = 4;

    auto numbersOf = [] (const juce::String& version)
    {
        auto parts = splitVersionString (version);

        while (parts.size() < numParts)
            parts.add ("0");

        std::array<int, numParts> numbers {};

        for (int i = 0; i < numParts; ++i)
            numbers[(size_t) i] = LeadingNumbers::readInt (parts[i]);

        return numbers;
    };

    const auto a = numbersOf (version1);
    const auto b = numbersOf (version2);

    // The first differing part decides. "2.10" against "2.9" compares 10 > 9 and gives true, where
    // a plain text comparison would give the opposite.
    for (size_t i = 0; i < (size_t) numParts; ++i)
        if (a[i] != b[i])
            return a[i] > b[i];

    // Equal versions give false, so the relation is strict.
    return false;
}

namespace
{
// The characters that XML-safe text writes as words, each pair as { character, word },
// in the order of replacement both ways.
constexpr const char* xmlSafeWords[][2] = { { "\\", "__BACKSLASH__" },
                                            { "/",  "__SLASH__" },
                                            { "<",  "__LT__" },
                                            { ">",  "__GT__" },
                                            { "&",  "__AND__" } };
}

juce::String Tools::makeStringXmlSave (const juce::String& text)
{
    auto result = text;

    // The escape words are made only of letters and underscores, so no later replacement touches a
    // word written earlier.
    for (auto& pair : xmlSafeWords)
        result = result.replace (pair[0], pair[1]);

    return result;
}

juce::String Tools::getStringFromSaveXml (const juce::String& text)
{
    auto result = text;

    for (auto& pair : xmlSafeWords)
        result = result.replace (pair[1], pair[0]);

    return result;
}
