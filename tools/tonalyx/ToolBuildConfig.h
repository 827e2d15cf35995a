#pragma once

#include "core/BuildConfig.h"

// The tool is every flavour at once: each run picks one before it makes an instance, and
// BuildConfig::current() answers with the same.
const BuildConfig& toolBuildConfig();
void useToolFlavour (const juce::String& flavour);
