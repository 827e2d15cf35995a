/*
 * Keeps the tag database for the files below the base directory: a map from each file's
 * "/"-separated relative path to its time text and tags, and a list of categories with their
 * sorted values. The constructor loads the XML database. A scan then runs beginScan, runScan and
 * finishScan: beginScan claims isScanning and makes a Scan, runScan fills the Scan's maps and
 * writes the database when they differ, and finishScan swaps them in and announces the change. The
 * active search tags form a separate list whose changes are also sent as action messages.
 */
#include "library/TagBrowserDataModel.h"

#include "tools/FolderListing.h"
#include "tools/SafePaths.h"
#include "tools/StringTools.h"
#include "tools/XmlInput.h"

#include <map>
#include <set>

namespace
{
// Each text once, sorted as the framework sorts with letter case counting (code point by
// code point, which is also the order of String's operator<).
juce::StringArray toArray (const std::set<juce::String>& texts)
{
    juce::StringArray array;
    array.ensureStorageAllocated ((int) texts.size());

    // A std::set iterates in sorted order with no repeats, so the array comes out sorted and
    // unique.
    for (const auto& text : texts)
        array.add (text);

    return array;
}

juce::String tagsText (const FileInfo& info)
{
    juce::StringArray written;

    for (const auto& tag : info.tags)
        written.add (tag.toString());

    // initFilesFromDatabase splits this again on commas that lie outside double quotes.
    return written.joinIntoString (",");
}
}

TagBrowserDataModel::TagBrowserDataModel (const juce::File& base, const juce::String& wildcard,
                                          const juce::String& message, TagGenerator* generator)
    : baseDirectory (base), fileWildcard (wildcard), selectionMessage (message), tagGenerator (generator)
{
    initFilesFromDatabase();
}

juce::String TagBrowserDataModel::getHashData (const juce::Time& modificationTime)
{
    // Date, time, seconds and a 24-hour clock. The text is compared for equality, so a change of
    // one second gives a different value.
    return modificationTime.toString (true, true, true, true);
}

//==============================================================================
void TagBrowserDataModel::initFilesFromDatabase()
{
    // The maps belong to the running scan's thread until it ends.
    if (isScanning.load())
        return;

    // A missing or unreadable database, or a root other than "files", leaves files as it was; the
    // map is cleared only after this check.
    const auto xml = XmlInput::parseFile (getDatabaseFile());

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("files"))
        return;

    files.clear();

    for (auto* element : xml->getChildIterator())
    {
        // An element that lacks any one of the three attributes is skipped, and the rest of the
        // database is still read.
        if (! element->getTagName().equalsIgnoreCase ("file") || ! element->hasAttribute ("fileName")
            || ! element->hasAttribute ("hashData") || ! element->hasAttribute ("tags"))
            continue;

        FileInfo info;
        info.hashData = element->getStringAttribute ("hashData");

        juce::StringArray pieces;
        pieces.addTokens (element->getStringAttribute ("tags"), ",", "\"");

        for (const auto& piece : pieces)
            info.tags.add (TagInfo::fromString (piece));

        // Keys are written with "/" so they match the keys that runScan makes. When a name appears
        // twice, set keeps the later element.
        files.set (element->getStringAttribute ("fileName").replaceCharacter ('\\', '/'), info);
    }
}

void TagBrowserDataModel::writeDatabase (const juce::File& target, const FileMap& entries)
{
    juce::XmlElement root ("files");

    for (FileMap::Iterator i (entries); i.next();)
    {
        auto* element = root.createNewChildElement ("file");
        element->setAttribute ("fileName", i.getKey());
        element->setAttribute ("hashData", i.getValue().hashData);
        element->setAttribute ("tags", tagsText (i.getValue()));
    }

    // The framework's default layout: declaration, two-blank indents, "\r\n".
    root.writeTo (target);
}

//==============================================================================
void TagBrowserDataModel::scanBaseDirectoryNonThreaded (UserInteraction::ProgressReporter* window)
{
    if (beginScan())
    {
        runScan (window);
        finishScan();
    }
}

bool TagBrowserDataModel::beginScan()
{
    bool expected = false;

    // Only one caller can turn isScanning from false to true. Any other caller gets false and must
    // not touch scan.
    if (! isScanning.compare_exchange_strong (expected, true))
        return false;

    scan = std::make_unique<Scan>();

    if (tagGenerator != nullptr)
        scan->scratch = tagGenerator->makeScratch();

    return true;
}

void TagBrowserDataModel::runScan (UserInteraction::ProgressReporter* window)
{
    if (scan == nullptr)
        return;

    auto& built = *scan;
    // Searches the tree recursively; built.unlisted receives the folder that finishScan reports as
    // not fully scanned.
    const auto found = FolderListing::findChildFiles (baseDirectory, juce::File::findFiles, true, fileWildcard, built.unlisted);
    const int n = found.size();

    for (int i = 0; i < n; ++i)
    {
        if (window != nullptr)
        {
            if (window->shouldExit())
            {
                // The scan returns before the pass over stale entries and before the database is
                // written; finishScan then throws the built maps away.
                built.stopped = true;
                return;
            }

            // For example, file 50 of 200 shows 0.25. The loop runs only when n > 0, so there is
            // no division by zero.
            window->setProgress ((double) i / (double) n);
        }

        const auto& file = found.getReference (i);
        // Keys use "/" everywhere, as the reader turns "\" into "/".
        const auto key = getStringWithoutBaseDirectory (file.getFullPathName()).replaceCharacter ('\\', '/');
        const auto time = file.getLastModificationTime();
        const auto hashData = getHashData (time);

        if (files.contains (key))
        {
            const auto stored = files[key];

            // One second either way still counts as the same time.
            if (stored.hashData == hashData
                || stored.hashData == getHashData (time + juce::RelativeTime::milliseconds (1000))
                || stored.hashData == getHashData (time - juce::RelativeTime::milliseconds (1000)))
            {
                // Reuses the stored tags without asking the generator again. For example, a file
                // stored at 12:00:05 that now reads 12:00:06 matches through time - 1000 ms.
                built.files.set (key, stored);
                continue;
            }
        }

        FileInfo info;
        info.hashData = hashData;

        if (tagGenerator != nullptr)
            for (const auto& text : tagGenerator->generateTags (file, selectionMessage, built.scratch.get()))
                info.tags.add (TagInfo::fromString (text));

        built.files.set (key, info);
        // A new or changed file gets fresh tags and marks the scan as changed, so the database is
        // written again.
        built.changed = true;
    }

    // Entries of files that were not found stay while something exists at their path.
    for (FileMap::Iterator i (files); i.next();)
    {
        if (built.files.contains (i.getKey()))
            continue;

        // The key's names below the presets folder as they are: a key from the file may
        // start with "~" or climb with "..", which the framework would follow out of it.
        if (SafePaths::descendantOf (baseDirectory, i.getKey()).exists())
            built.files.set (i.getKey(), i.getValue());
        else
            built.changed = true;
    }

    // The ordered map sorts the categories and the sets sort the values. Tags with an empty
    // category appear in no category.
    std::map<juce::String, std::set<juce::String>> valuesOf;

    for (FileMap::Iterator i (built.files); i.next();)
        for (const auto& tag : i.getValue().tags)
            if (tag.category.isNotEmpty())
                valuesOf[tag.category].insert (tag.value);

    bool mapsChanged = (int) valuesOf.size() != categories.size();

    for (const auto& [category, valueSet] : valuesOf)
    {
        const auto values = toArray (valueSet);
        // built.categories.size() is this category's index among the current categories. For
        // example, old [A, B] and new [A, C] differ at index 1, where "B" != "C".
        mapsChanged = mapsChanged || categories[built.categories.size()] != category;
        built.categories.add (category);

        // A category that is new is already caught by the name check above; this check catches
        // changed values of a known category.
        if (valuesByCategory.contains (category) && valuesByCategory[category] != values)
            mapsChanged = true;

        built.valuesByCategory.set (category, values);
    }

    built.changed = built.changed || mapsChanged;

    if (built.changed)
        writeDatabase (getDatabaseFile(), built.files);
}

void TagBrowserDataModel::finishScan()
{
    if (scan == nullptr)
        return;

    // A stopped scan counts as unchanged, so none of its maps replace the current ones.
    const bool changed = ! scan->stopped && scan->changed;
    unfinishedScan.clear();

    if (! scan->stopped && scan->unlisted != juce::File())
    {
        // A long path is shortened by whole characters.
        const auto folder = scan->unlisted == baseDirectory ? scan->unlisted.getFullPathName()
                                                      : getStringWithoutBaseDirectory (scan->unlisted.getFullPathName());
        // Set only when the scan finished and reported an unlisted folder; otherwise it stays
        // empty after the clear above.
        unfinishedScan = juce::String (unfinishedScanText).replace ("%", StringTools::shortened (folder, 120));
    }

    if (changed)
    {
        // The old maps move into scan and are destroyed with it by the reset below.
        files.swapWith (scan->files);
        categories.swapWith (scan->categories);
        valuesByCategory.swapWith (scan->valuesByCategory);
    }

    scan.reset();   // its scratch goes on this thread
    // Cleared only after the reset, so a new beginScan cannot replace a Scan that is still in use.
    isScanning = false;

    if (changed)
        sendActionMessage (tagDataChangeMessage);
}

//==============================================================================
juce::String TagBrowserDataModel::getStringWithoutBaseDirectory (const juce::String& path) const
{
    // For example, with the base "/p", the path "/p/a/b.pge" becomes "/a/b.pge" and then
    // "a/b.pge".
    auto relative = path.replace (baseDirectory.getFullPathName(), {});

    if (relative.startsWithChar ('/') || relative.startsWithChar ('\\'))
        relative = relative.substring (1);

    return relative;
}

void TagBrowserDataModel::addOrRemoveSearchTag (const TagInfo& tag)
{
    // Toggles the tag: a present tag is removed with all its copies, and an absent one is added.
    // The message is sent in both cases.
    if (activeSearchTags.contains (tag))
        activeSearchTags.removeAllInstancesOf (tag);
    else
        activeSearchTags.add (tag);

    sendActionMessage (searchTagChangeMessage);
}

juce::Array<TagInfo> TagBrowserDataModel::getActiveSearchTagsForCategory (const juce::String& category) const
{
    juce::Array<TagInfo> result;

    // Keeps the order of activeSearchTags.
    for (const auto& tag : activeSearchTags)
        if (tag.category == category)
            result.add (tag);

    return result;
}
