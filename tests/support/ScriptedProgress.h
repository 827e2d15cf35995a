#pragma once

#include "tools/UserInteraction.h"

namespace testenv
{
// A progress reporter that keeps what it was shown and, when given a number, asks the
// work to exit after that many progress updates.
struct ScriptedProgress : UserInteraction::ProgressReporter
{
    explicit ScriptedProgress (int updatesBeforeExit = -1) : updatesLeft (updatesBeforeExit) {}

    bool shouldExit() const override { return updatesLeft == 0; }

    void setProgress (double proportion) override
    {
        shown.add (proportion);
        if (updatesLeft > 0)
            --updatesLeft;
    }

    void setStatusMessage (const juce::String& text) override { messages.add (text); }

    int updatesLeft;
    juce::Array<double> shown;
    juce::StringArray messages;
};
}
