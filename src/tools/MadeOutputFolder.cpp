#include "MadeOutputFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "CleanupOnSignal.h"
#include "TreeRemoval.h"

MadeOutputFolder::~MadeOutputFolder()
{
    keep();
}

void MadeOutputFolder::keep()
{
    CleanupOnSignal::forget (cleanupSlot);
    cleanupSlot = -1;
    outermostMade.clear();
}

void MadeOutputFolder::discard()
{
    // Still registered while it goes: a stop meanwhile removes what is left.
    if (outermostMade.isNotEmpty())
        TreeRemoval::remove (outermostMade.toRawUTF8());

    keep();
}

juce::String MadeOutputFolder::make (const juce::File& folder)
{
    if (folder == juce::File())
        return "an empty path names no folder";

    // The missing folders, innermost first.
    std::vector<juce::String> missing;
    struct stat info {};
    auto place = folder;

    for (; ::lstat (place.getFullPathName().toRawUTF8(), &info) != 0; place = place.getParentDirectory())
    {
        if (errno != ENOENT)
            return juce::String::fromUTF8 (std::strerror (errno));

        missing.push_back (place.getFullPathName());

        if (place.getParentDirectory() == place)
            break;
    }

    if (missing.empty())
        return juce::File (place).isDirectory() ? juce::String() : juce::String ("it is a file");

    if (! juce::File (place).isDirectory())
        return place.getFullPathName() + " is a file";

    // Made and registered at once: a signal finds the outermost registered or not made.
    CleanupOnSignal::Guard guard;
    juce::String outermost;

    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    {
        if (::mkdir (it->toRawUTF8(), 0777) == 0)
        {
            if (outermost.isEmpty())
                outermost = *it;

            continue;
        }

        // Made by another process meanwhile: it is not this run's to remove.
        if (errno == EEXIST && juce::File (*it).isDirectory())
            continue;

        const auto why = juce::String::fromUTF8 (std::strerror (errno));

        if (outermost.isNotEmpty())
            TreeRemoval::remove (outermost.toRawUTF8());

        return why;
    }

    if (outermost.isEmpty())
        return {};

    CleanupOnSignal::forget (cleanupSlot);
    cleanupSlot = CleanupOnSignal::addFolder (outermost.toRawUTF8());
    outermostMade = outermost;
    return {};
}
