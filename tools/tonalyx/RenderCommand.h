#pragma once

#include "Subcommand.h"

// `tonalyx render`: renders one preset over a chord progression and prints its notes, or
// renders every preset of a folder and exports them as the generator's export does.
class RenderCommand : public Subcommand
{
public:
    static juce::String usage();

    juce::String parse (const juce::StringArray& args) override;
    int run() override;

private:
    juce::File chords;          // none: the default progression
    juce::String presetName;
    juce::File script;
    juce::File library;
    juce::File out;
    bool dump = false;
    int threads = 0;
};
