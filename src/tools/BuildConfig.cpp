/*
 * Resolves this binary's configuration through each target's tonalyxBuildConfig() and builds the
 * host-facing name, adding a role for flavours 0, 2 and 3.
 */
#include "tools/BuildConfig.h"

const BuildConfig& BuildConfig::current()
{
    return tonalyxBuildConfig();
}

juce::String BuildConfig::displayName() const
{
    if (isFlavour ("0")) return productIdentity + " Player";
    if (isFlavour ("2")) return productIdentity + " Generator";
    if (isFlavour ("3")) return productIdentity + " Converter";
    return productIdentity;
}
