#pragma once

#include "Subcommand.h"

// `tonalyx chords codes --check`: checks the properties of the degree code lists of the
// bass-line method "from quenlow chordlist"; prints each broken one and exits with 1, or
// prints the lists' sizes and "ok".
class ChordsCodesCommand : public Subcommand
{
public:
    static juce::String usage() { return "usage: tonalyx chords codes --check"; }

    juce::String parse (const juce::StringArray& args) override;
    int run() override;
};
