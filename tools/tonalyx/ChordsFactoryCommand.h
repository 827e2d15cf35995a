#pragma once

#include "Subcommand.h"

// `tonalyx chords factory SOURCES.txt OUTDIR`: makes the factory chord progressions from
// their source text. Writes the MIDI sources into OUTDIR/sources, the converter's output
// into OUTDIR/work and the files to install into OUTDIR/chord progressions; OUTDIR must
// be new or empty, and a run that fails leaves it as it was.
class ChordsFactoryCommand : public Subcommand
{
public:
    static juce::String usage();

    juce::String parse (const juce::StringArray& args) override;
    int run() override;

private:
    juce::File sources, outputFolder;
};
