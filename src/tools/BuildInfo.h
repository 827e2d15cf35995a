#pragma once

#include <juce_core/juce_core.h>

// What the About boxes tell of this build (the version is TONALYX_VERSION_STRING).
namespace BuildInfo
{
// The line of the About boxes that names the maker; its web site follows it.
inline constexpr const char* makerNotice = "Made by Tavernel.";

// The day this release was built, year-month-day.
inline constexpr const char* buildDate = "2025-12-15";

// The first lines of every About text: the build date and the plug-in format the host
// loaded, where the last flag that applies names the format.
inline juce::String aboutHeader (bool audioUnitWrapper, bool vst3Wrapper)
{
    const char* type = vst3Wrapper ? "VST3" : (audioUnitWrapper ? "AU" : "VST2");
    return juce::String ("Build date: ") + buildDate + "\nPlug-in type: " + type + "\n\n";
}
}
