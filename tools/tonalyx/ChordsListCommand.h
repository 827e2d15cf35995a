#pragma once

#include "Subcommand.h"

// `tonalyx chords list`: the shipped chord-progression algorithms' names, one a line.
class ChordsListCommand : public Subcommand
{
public:
    static juce::String usage() { return "usage: tonalyx chords list"; }

    juce::String parse (const juce::StringArray& args) override;
    int run() override;
};
