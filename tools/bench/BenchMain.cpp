// The benchmark program: every figure in one run.
#include <juce_events/juce_events.h>
#include "core/BuildConfig.h"
#include "ProcessBlockBench.h"

#if __has_include("SynthBench.h")
 #include "SynthBench.h"
 #define TONALYX_HAVE_SYNTH_BENCH 1
#endif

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
   #if TONALYX_HAVE_SYNTH_BENCH
    runSynthBenchmarks();
   #endif
    return 0;
}
