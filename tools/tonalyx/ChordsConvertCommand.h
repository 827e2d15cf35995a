#pragma once

#include "Subcommand.h"

class ChordsConvertCommand : public Subcommand
{
public:
    static juce::String usage() { return "usage: tonalyx chords convert FILE.mid OUTDIR"; }

    juce::String parse (const juce::StringArray& args) override;
    int run() override;
};
