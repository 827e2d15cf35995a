#pragma once

#include "Subcommand.h"

class ChordsListCommand : public Subcommand
{
public:
    static juce::String usage() { return "usage: tonalyx chords list"; }

    juce::String parse (const juce::StringArray& args) override;
    int run() override;
};
