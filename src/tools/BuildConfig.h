#pragma once

#include <juce_core/juce_core.h>

// The product identity and build flavour are fixed per plug-in target; the system
// library reads them through this struct so that it is compiled only once.
struct BuildConfig
{
    juce::String productIdentity; // "Tonalyx"
    juce::String buildFlavour;    // "0", "1", "2" or "3"

    bool isFlavour (const char* f) const { return buildFlavour == f; }

    // The name a host lists the plug-in under: the product identity, followed by the
    // flavour's role for every flavour but "1" ("Tonalyx Player" for "0"). Folders and
    // state keep the product identity. The plug-in targets pass the same names as
    // PLUGIN_NAME.
    juce::String displayName() const;

    // The configuration of the binary that links the system library: each plug-in
    // target (and the test program) defines tonalyxBuildConfig().
    static const BuildConfig& current();
};

const BuildConfig& tonalyxBuildConfig();
