// Test entry: the message manager lives on the main thread, and every test process
// gets a home folder of its own so that tests never see each other's files.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include "tools/BuildConfig.h"
#include "support/TestEnvironment.h"

const BuildConfig& tonalyxBuildConfig()
{
    static const BuildConfig config { "Tonalyx", "1" };
    return config;
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    testenv::useFreshHomeFolder();
    testenv::prepareProgram();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    // Instances unpack the factory content into their home: leave nothing behind.
    testenv::homeFolder().deleteRecursively();
    return result;
}
