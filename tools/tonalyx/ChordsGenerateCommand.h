#pragma once

#include "Subcommand.h"

// `tonalyx chords generate`: runs one chord-progression algorithm, from a text file or
// one of the shipped ones, and prints the progression it wrote.
class ChordsGenerateCommand : public Subcommand
{
public:
    static juce::String usage();

    juce::String parse (const juce::StringArray& args) override;
    int run() override;

private:
    juce::File algorithmFile;
    juce::String algorithmName;
    bool seeded = false;
    juce::int64 seed = 0;
    int root = -1;            // -1: not given
    juce::String scaleName;   // empty: not given
};
