// The benchmark program: every figure in one run.
#include <juce_events/juce_events.h>
#include "core/BuildConfig.h"
#include "ProcessBlockBench.h"
#include "SynthBench.h"

const BuildConfig& tonalyxBuildConfig()
{
    static const BuildConfig config { "Tonalyx", "0" };
    return config;
}

int main()
{
    // Keep the benchmark away from the user's own product folder.
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tonalyx-bench-home");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    runProcessBlockBenchmarks();
    runSynthBenchmarks();
    return 0;
}
