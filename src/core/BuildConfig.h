#pragma once

#include <juce_core/juce_core.h>

// The product identity and build flavour are fixed per plug-in target; the system
// library reads them through this struct so that it is compiled only once.
struct BuildConfig
{
    juce::String productIdentity; // "Tonalyx"
    juce::String buildFlavour;    // "0", "1", "2" or "3"

    bool isFlavour (const char* f) const { return buildFlavour == f; }

    // The configuration of the binary that links the system library: each plug-in
    // target (and the test program) defines tonalyxBuildConfig().
    static const BuildConfig& current();
};

const BuildConfig& tonalyxBuildConfig();
