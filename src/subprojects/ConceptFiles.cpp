/*
 * Finds the page files that make up a concept in a folder, derives concept names from file names,
 * and reads a concept file into a page. getPatternForConceptName collects the plain file and the
 * numbered variants and then picks one with a seeded Random. getAllConceptNamesForDirectory maps
 * each page file through getConceptNameForFileName.
 */
#include "subprojects/ConceptFiles.h"
#include "storage/LoadSave.h"
#include "tools/FolderListing.h"
#include "tools/SafePaths.h"
#include "tools/XmlInput.h"

namespace
{
const char* const noSuchFile = "skdjfghjksdfhgjksdhfg";
constexpr int maxVariantNumber = 999;
// Gaps are tolerated: with files 01, 02 and 05, all three are found. With 01 and 05 only, the
// misses at 02, 03 and 04 end the search first.
constexpr int missesThatEndTheSearch = 3;

bool isDigitsOnly (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789");
}
}

juce::File ConceptFiles::getPatternForConceptName (const juce::File& folder, const juce::String& conceptName, int selector)
{
    juce::Array<juce::File> candidates;

    // The name comes from a state or a page: a file it names outside the folder is ignored.
    const auto plain = SafePaths::resolveInside (folder, conceptName + ".pge");
    if (plain.existsAsFile())
        candidates.add (plain);

    int misses = 0;

    for (int i = 1; i <= maxVariantNumber && misses < missesThatEndTheSearch; ++i)
    {
        // Example: 7 gives "07", 12 gives "12" and 100 gives "100".
        const auto number = i < 10 ? "0" + juce::String (i) : juce::String (i);
        const auto file = SafePaths::resolveInside (folder, conceptName + " " + number + ".pge");

        if (file.existsAsFile())
        {
            candidates.add (file);
            misses = 0;
        }
        else
        {
            ++misses;
        }
    }

    if (candidates.isEmpty() || (selector == singleFileSelector && candidates.size() > 1))
        return folder.getChildFile (noSuchFile);

    juce::Random random;

    // The same selector over the same candidates always picks the same file. With -1, juce::Random
    // keeps its time-based seed.
    if (selector != -1)
        random.setSeed ((juce::int64) selector);

    return candidates[random.nextInt (candidates.size())];
}

juce::String ConceptFiles::getConceptNameForFileName (const juce::String& fileNameWithoutExtension)
{
    juce::StringArray parts;
    parts.addTokens (fileNameWithoutExtension, " ", "\"");

    if (parts.size() > 0 && isDigitsOnly (parts[parts.size() - 1]))
        parts.remove (parts.size() - 1);

    return parts.joinIntoString (" ");
}

juce::StringArray ConceptFiles::getAllConceptNamesForDirectory (const juce::File& folder)
{
    juce::StringArray names;

    if (! folder.isDirectory())
        return names;

    // Duplicates are compared with case, so "Pad" and "pad" are both kept.
    for (const auto& file : FolderListing::findChildFiles (folder, juce::File::findFiles, true, "*.pge"))
        names.addIfNotAlreadyThere (getConceptNameForFileName (file.getFileNameWithoutExtension()), false);

    names.sort (true);
    return names;
}

bool ConceptFiles::readIntoPage (LoadSave& loadSave, PageModel& page, const juce::File& file, bool withPageSettings)
{
    if (! file.existsAsFile())
        return false;

    auto xml = XmlInput::parseFile (file);

    if (xml == nullptr)
        return false;

    // getChildByName returns only the first match, so the loop repeats until every "subProject"
    // child is deleted.
    while (auto* child = xml->getChildByName ("subProject"))
        xml->removeChildElement (child, true);

    return loadSave.setPageModelFromXml (&page, xml.get(), withPageSettings, true);
}
