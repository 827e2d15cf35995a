#include "ToolHome.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

ToolHome::~ToolHome()
{
    if (temporary && ! folder.deleteRecursively())
        std::cerr << "tonalyx: cannot remove the temporary home " << folder.getFullPathName() << std::endl;
}

juce::String ToolHome::use (const juce::String& path)
{
    if (path.isEmpty())
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tonalyx-home", {}, false);
        temporary = true;
    }
    else
    {
        folder = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    if (const auto result = folder.createDirectory(); result.failed())
        return "cannot make the home folder " + folder.getFullPathName() + ": " + result.getErrorMessage();

    if (::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1) != 0)
        return "cannot set HOME: " + juce::String (std::strerror (errno));

    return {};
}
