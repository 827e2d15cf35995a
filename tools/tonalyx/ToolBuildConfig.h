#pragma once

#include "tools/BuildConfig.h"

// The tool is every flavour at once: each run picks one before it makes an instance, and
// BuildConfig::current() answers with the same.
const BuildConfig& toolBuildConfig();
void useToolFlavour (const juce::String& flavour);
// The product identity of the instance a run makes ("Tonalyx" unless a run picks another).
void useToolIdentity (const juce::String& identity);
