#pragma once

#include "Subcommand.h"

// `tonalyx chords convert FILE.mid OUTDIR`: the batch conversion of one MIDI chord file
// into a new or empty folder. Prints one "wrote: PATH" line per file below OUTDIR and
// "files: N"; a failure prints its reason and returns 1.
class ChordsConvertCommand : public Subcommand
{
public:
    static juce::String usage();

    juce::String parse (const juce::StringArray& args) override;
    int run() override;

private:
    juce::File source, outputFolder;
};
