#pragma once

#include <juce_events/juce_events.h>

// Process-wide relay that tells every instance to reload its settings. Made by the first
// instance; the instances count themselves in listenerCounter.
class SettingsHelper : public juce::ActionBroadcaster
{
public:
    static constexpr const char* updateSettingsMessage = "updateSettingsInAllInstances";

    static SettingsHelper* settingsHelper;
    static int listenerCounter;
    static void updateSettingsInAllInstances();
};
