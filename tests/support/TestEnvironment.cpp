/*
 * Gives each test process a home folder of its own, below a root in the temp folder or
 * TONALYX_TEST_HOME. The folder is named by process id and start time in milliseconds; HOME points
 * at it, and homeFolder returns it afterwards.
 */
#include "support/TestEnvironment.h"
#include <cstdlib>
#include <unistd.h>

namespace testenv
{
static juce::File& home()
{
    // Stays an empty File until useFreshHomeFolder assigns it.
    static juce::File f;
    return f;
}

void useFreshHomeFolder()
{
    auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tonalyx-tests");
    if (auto* env = std::getenv ("TONALYX_TEST_HOME"))
        root = juce::File (juce::String (env));
    root.createDirectory();
    // ctest starts many test processes at once: the process id keeps their homes apart.
    auto dir = root.getChildFile ("home-" + juce::String ((int) ::getpid()) + "-"
                                  + juce::String (juce::Time::getCurrentTime().toMilliseconds()));
    // Clears whatever an earlier process with the same id and millisecond left behind.
    dir.deleteRecursively();
    dir.createDirectory();
    home() = dir;
    ::setenv ("HOME", dir.getFullPathName().toRawUTF8(), 1);
}

juce::File homeFolder() { return home(); }

juce::File dataFolder() { return juce::File (TONALYX_TEST_DATA_DIR); }
}
