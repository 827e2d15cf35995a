#pragma once

#include <juce_core/juce_core.h>

// Decides whether choosing a preset tells the model to load it. A click selects a row on
// mouse-down and reports the click on mouse-up; only that repeat of the same file within
// a short time is dropped, so a second preset chosen right after the first still loads.
class PresetNotificationGate
{
public:
    static constexpr double repeatWindowMs = 400.0;

    bool allows (const juce::String& file, double nowMs) const;
    void notified (const juce::String& file, double nowMs);

private:
    juce::String lastFile;
    double lastMs = 0.0;
};
