/*
 * Turns command-line path text into an absolute path string. It calls getcwd directly, so a
 * removed working folder gives an error message built from errno instead of an empty folder path.
 */
#include "tools/WorkingFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

juce::String WorkingFolder::absolutePath (const juce::String& text, juce::String& path)
{
    // Cleared first, so every error return leaves path empty.
    path.clear();

    if (text.startsWithChar ('/'))
    {
        path = text;
        return {};
    }

    // juce::File::getCurrentWorkingDirectory gives "" when the folder is gone.
    char* working = ::getcwd (nullptr, 0);

    if (working == nullptr)
    {
        const int error = errno;
        return error == ENOENT ? juce::String ("a relative path, and the working folder no longer exists")
                               : "a relative path, and the working folder has no path: " + juce::String (std::strerror (error));
    }

    path = juce::File::addTrailingSeparator (juce::String::fromUTF8 (working)) + text;
    // getcwd with a null buffer allocates the result, so it is released here once it has been
    // copied into the String.
    std::free (working);
    return {};
}
