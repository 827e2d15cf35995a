#include "library/TagBrowserDataModel.h"

#include "tools/FolderListing.h"
#include "tools/XmlInput.h"

TagBrowserDataModel::TagBrowserDataModel (const juce::File& presetsDirectory, const juce::String& pattern,
                                          const juce::String& message, LoadSave* ls)
    : directory (presetsDirectory), filePattern (pattern), selectionMessage (message), loadSave (ls)
{
}

void TagBrowserDataModel::initFilesFromDatabase()
{
    files.clear();

    if (auto xml = XmlInput::parseFile (getDatabaseFile()))
        for (auto* e : xml->getChildIterator())
            if (e->hasAttribute ("file"))
                files.add (e->getStringAttribute ("file"));
}

void TagBrowserDataModel::scanBaseDirectoryNonThreaded (UserInteraction::ProgressReporter* progress)
{
    juce::StringArray found;

    for (const auto& file : FolderListing::findChildFiles (directory, juce::File::findFiles, true, filePattern))
        found.add (file.getRelativePathFrom (directory));

    if (progress != nullptr && progress->shouldExit())
        return;

    found.sort (true);
    files = found;

    juce::XmlElement xml ("fileData");
    for (const auto& f : files)
        xml.createNewChildElement ("preset")->setAttribute ("file", f);

    if (directory.isDirectory())
        xml.writeTo (getDatabaseFile());
}
