#include "ToolHome.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <iostream>
#include <vector>

#include "ToolArguments.h"
#include "tools/CleanupOnSignal.h"
#include "tools/TemporaryFolder.h"

ToolHome::~ToolHome()
{
    // Removed whole through the descriptor held since it was made, also where a stop's
    // cleanup removes it at the same moment.
    if (temporary.isHeld())
        if (const auto why = temporary.remove(); why.isNotEmpty())
            std::cerr << "tonalyx: cannot remove the temporary home " << folder.getFullPathName() << ": " << why << std::endl;
}

juce::String ToolHome::use (const juce::String& path)
{
    if (path.isEmpty())
    {
        // Made in one step under a name no one had: runs side by side never share a home.
        // A run stopped by a signal takes it away too.
        const auto temporaryFolder = TemporaryFolder::get();
        const juce::String letters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        juce::Random random (juce::Time::getHighResolutionTicks() ^ ((juce::int64) ::getpid() << 32));
        int made = EEXIST;

        for (int attempt = 0; attempt < 100 && made == EEXIST; ++attempt)
        {
            juce::String name ("tonalyx-home-");

            for (int i = 0; i < 6; ++i)
                name += letters[random.nextInt (letters.length())];

            made = temporary.make (temporaryFolder, name, 0700, true);
        }

        if (made != 0)
            return "cannot make a temporary home folder in " + temporaryFolder.getFullPathName() + ": "
                 + juce::String (std::strerror (made));

        folder = temporary.getPath();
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
