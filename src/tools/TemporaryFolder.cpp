/*
 * Picks the temporary folder from the TMPDIR environment variable, falling back to /tmp when it is
 * unset or empty.
 */
#include "tools/TemporaryFolder.h"

#include <cstdlib>

juce::File TemporaryFolder::get()
{
    const char* named = std::getenv ("TMPDIR");

    if (named == nullptr || *named == 0)
        return juce::File ("/tmp");

    return juce::File (juce::CharPointer_UTF8 (named));
}
