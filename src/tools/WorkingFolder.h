#pragma once

#include <juce_core/juce_core.h>

// Paths typed on a command line, read against the working folder as the system reads them.
class WorkingFolder
{
public:
    WorkingFolder() = delete;

    // The text from the root: as given when it starts with "/", else after the working
    // folder's path, built as text (juce::File would take a leading "~" for a home folder).
    // Returns why not, with path left empty, when the text is relative and the working
    // folder has no path: it was removed after the program started in it, and the system
    // would read the relative path against "/".
    static juce::String absolutePath (const juce::String& text, juce::String& path);
};
