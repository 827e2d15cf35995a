#include "storage/VersionManager.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "BinaryData.h"

VersionManager::VersionManager (const juce::File& base, const juce::File& settings,
                                const juce::StringArray& markers, const juce::String& productIdentity,
                                const juce::String& flavour)
    : baseDirectory (base), settingsDirectory (settings), markerFileNames (markers), buildFlavour (flavour)
{
    const auto name = "factorydata" + productIdentity + "_zip";
    int size = 0;
    resourceData = BinaryData::getNamedResource (name.toRawUTF8(), size);
    resourceSize = size;
}

bool VersionManager::shouldWork (bool) const
{
    return resourceData != nullptr && resourceSize > 0 && ! getMainMarkerFile().existsAsFile();
}

bool VersionManager::copyFiles (juce::ThreadWithProgressWindow*)
{
    if (resourceData == nullptr || resourceSize <= 0)
        return false;

    juce::MemoryInputStream in (resourceData, (size_t) resourceSize, false);
    juce::ZipFile zip (in);
    bool ok = true;
    const auto root = baseDirectory.getFullPathName() + juce::File::getSeparatorString();

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto target = baseDirectory.getChildFile (entry->filename);

        // An entry that would land outside the base folder is refused.
        if (! target.getFullPathName().startsWith (root) || entry->filename.contains (".."))
        {
            ok = false;
            continue;
        }

        if (! zip.uncompressEntry (i, baseDirectory, true).wasOk())
            ok = false;
    }

    if (ok)
        ok = getMainMarkerFile().replaceWithText ("true");

    return ok;
}
