#include "ToolHome.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "ToolArguments.h"
#include "tools/CleanupOnSignal.h"
#include "tools/TemporaryFolder.h"
#include "tools/TreeRemoval.h"

ToolHome::~ToolHome()
{
    // Removed whole also where a stop's cleanup removes it at the same moment.
    if (temporary && ! TreeRemoval::remove (folder.getFullPathName().toRawUTF8()))
        std::cerr << "tonalyx: cannot remove the temporary home " << folder.getFullPathName() << std::endl;

    CleanupOnSignal::Guard guard;
    CleanupOnSignal::forget (cleanupSlot);
}

juce::String ToolHome::use (const juce::String& path)
{
    if (path.isEmpty())
    {
        // mkdtemp makes the folder in one step: runs side by side never share a home.
        const auto temporaryFolder = TemporaryFolder::get();
        const auto pattern = temporaryFolder.getChildFile ("tonalyx-home-XXXXXX").getFullPathName().toStdString();
        std::vector<char> name (pattern.begin(), pattern.end());
        name.push_back (0);
        CleanupOnSignal::Guard guard;

        if (::mkdtemp (name.data()) == nullptr)
            return "cannot make a temporary home folder in " + temporaryFolder.getFullPathName() + ": "
                 + juce::String (std::strerror (errno));

        // A run stopped by a signal takes it away too.
        cleanupSlot = CleanupOnSignal::addFolder (name.data());

        folder = juce::File (juce::String::fromUTF8 (name.data()));
        temporary = true;
    }
    else
    {
        folder = ToolArguments::fileArgument (path);

        if (folder == juce::File())
            return "cannot use --home " + ToolArguments::pathRefusal();

        if (const auto result = folder.createDirectory(); result.failed())
            return "cannot make the home folder " + folder.getFullPathName() + ": " + result.getErrorMessage();
    }

    if (::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1) != 0)
        return "cannot set HOME: " + juce::String (std::strerror (errno));

    return {};
}
