#pragma once

#include "Subcommand.h"

class ChordsCodesCommand : public Subcommand
{
public:
    static juce::String usage() { return "usage: tonalyx chords codes --check"; }

    juce::String parse (const juce::StringArray& args) override;
    int run() override;
};
