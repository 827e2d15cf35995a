// Entry point of one plug-in target: the build-time identity and flavour, and the
// factory function that the plug-in client calls.
#include "core/PluginProcessor.h"
#include "tools/BuildConfig.h"
#include "ui/frame/InstallViews.h"

const BuildConfig& tonalyxBuildConfig()
{
    static const BuildConfig config { TONALYX_PRODUCT_IDENTITY, TONALYX_BUILD_FLAVOUR };
    return config;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    installTonalyxViews();
    return new ArdentixAudioProcessor();
}
