#pragma once

#include "Subcommand.h"

// `tonalyx chords tidy FILE.mid|FILE.cps`: loads a MIDI file or a chord-progression file
// into the generator's chord-progression model and prints the original and the
// transformed progression and the text form. A file that gives no progression prints
// why and returns 1.
class ChordsTidyCommand : public Subcommand
{
public:
    static juce::String usage();

    juce::String parse (const juce::StringArray& args) override;
    int run() override;

private:
    juce::File source;
};
