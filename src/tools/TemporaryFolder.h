#pragma once

#include <juce_core/juce_core.h>

// Where our programs make their temporary files and folders.
class TemporaryFolder
{
public:
    TemporaryFolder() = delete;

    // The folder TMPDIR names, or /tmp when it is unset or empty, as POSIX reads it (the
    // framework's tempDirectory takes an empty TMPDIR for the root folder).
    static juce::File get();
};
