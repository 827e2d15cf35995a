#include "support/TestEnvironment.h"
#include <cstdlib>

namespace testenv
{
static juce::File& home()
{
    static juce::File f;
    return f;
}

void useFreshHomeFolder()
{
    auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tonalyx-tests");
    if (auto* env = std::getenv ("TONALYX_TEST_HOME"))
        root = juce::File (juce::String (env));
    root.createDirectory();
    auto dir = root.getNonexistentChildFile ("home-" + juce::String (juce::Time::getCurrentTime().toMilliseconds()), "", false);
    dir.createDirectory();
    home() = dir;
    ::setenv ("HOME", dir.getFullPathName().toRawUTF8(), 1);
}

juce::File homeFolder() { return home(); }

juce::File dataFolder() { return juce::File (TONALYX_TEST_DATA_DIR); }
}
