#pragma once

#include "Subcommand.h"

class ChordsGenerateCommand : public Subcommand
{
public:
    static juce::String usage() { return "usage: tonalyx chords generate (--algo FILE | --name NAME) [--seed N] [--key K] [--scale S]"; }

    juce::String parse (const juce::StringArray& args) override;
    int run() override;
};
