#pragma once

#include <memory>

#include "Subcommand.h"

// `tonalyx chords <generate|rhythm|list|codes|convert|tidy|load> ...`: the chord-progression
// generator, the batch converter of MIDI chord files and the chord-progression model, one
// sub-command each.
class ChordsCommand : public Subcommand
{
public:
    static juce::String usage();

    juce::String parse (const juce::StringArray& args) override;
    int run() override;

private:
    std::unique_ptr<Subcommand> chosen;
};
