#pragma once

#include "Subcommand.h"

class ChordsRhythmCommand : public Subcommand
{
public:
    static juce::String usage() { return "usage: tonalyx chords rhythm --style STYLE --bars N --chords M [--seed N]"; }

    juce::String parse (const juce::StringArray& args) override;
    int run() override;
};
