#include "library/TagBrowserDataModel.h"

#include "storage/LoadSave.h"
#include "tools/FolderListing.h"
#include "tools/XmlInput.h"

TagInfo TagInfo::fromString (const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text, ":", "\"");

    if (pieces.size() != 2)
        return {};

    return { pieces[0].trim(), pieces[1].trim() };
}

TagBrowserDataModel::TagBrowserDataModel (const juce::File& presetsDirectory, const juce::String& pattern,
                                          const juce::String& message, LoadSave* ls)
    : directory (presetsDirectory), baseDirectory (presetsDirectory), filePattern (pattern),
      selectionMessage (message), loadSave (ls), tagGenerator (ls)
{
}

void TagBrowserDataModel::initFilesFromDatabase()
{
    files.clear();

    if (auto xml = XmlInput::parseFile (getDatabaseFile()))
        for (auto* e : xml->getChildIterator())
            if (e->hasAttribute ("file"))
                files.set (e->getStringAttribute ("file"), {});
}

void TagBrowserDataModel::scanBaseDirectoryNonThreaded (UserInteraction::ProgressReporter* progress)
{
    if (isScanning.exchange (true))
        return;

    struct ClearFlag
    {
        std::atomic<bool>& flag;
        ~ClearFlag() { flag = false; }
    } clearFlag { isScanning };

    juce::HashMap<juce::String, FileInfo> found;
    juce::StringArray names;

    for (const auto& file : FolderListing::findChildFiles (directory, juce::File::findFiles, true, filePattern))
    {
        FileInfo info;

        if (tagGenerator != nullptr)
            for (const auto& text : tagGenerator->generateTags (file, selectionMessage))
                info.tags.add (TagInfo::fromString (text));

        const auto name = getStringWithoutBaseDirectory (file.getFullPathName()).replaceCharacter ('\\', '/');
        found.set (name, info);
        names.add (name);
    }

    if (progress != nullptr && progress->shouldExit())
        return;

    files.swapWith (found);

    categories.clear();
    valuesByCategory.clear();

    for (juce::HashMap<juce::String, FileInfo>::Iterator i (files); i.next();)
        for (const auto& tag : i.getValue().tags)
            if (tag.category.isNotEmpty())
            {
                categories.addIfNotAlreadyThere (tag.category);
                auto values = valuesByCategory[tag.category];
                values.addIfNotAlreadyThere (tag.value);
                values.sort (false);
                valuesByCategory.set (tag.category, values);
            }

    categories.sort (false);

    names.sort (true);
    juce::XmlElement xml ("fileData");
    for (const auto& f : names)
        xml.createNewChildElement ("preset")->setAttribute ("file", f);

    if (directory.isDirectory())
        xml.writeTo (getDatabaseFile());

    sendActionMessage (tagDataChangeMessage);
}

juce::String TagBrowserDataModel::getStringWithoutBaseDirectory (const juce::String& path) const
{
    auto relative = path.replace (baseDirectory.getFullPathName(), {});

    if (relative.startsWithChar ('/') || relative.startsWithChar ('\\'))
        relative = relative.substring (1);

    return relative;
}

void TagBrowserDataModel::addOrRemoveSearchTag (const TagInfo& tag)
{
    if (activeSearchTags.contains (tag))
        activeSearchTags.removeAllInstancesOf (tag);
    else
        activeSearchTags.add (tag);

    sendActionMessage (searchTagChangeMessage);
}

juce::Array<TagInfo> TagBrowserDataModel::getActiveSearchTagsForCategory (const juce::String& category) const
{
    juce::Array<TagInfo> result;

    for (const auto& tag : activeSearchTags)
        if (tag.category == category)
            result.add (tag);

    return result;
}
