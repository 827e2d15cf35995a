#pragma once

#include "Subcommand.h"

// `tonalyx chords rhythm`: the chord starts of one harmonic-rhythm style, in ticks at 96
// per quarter note, on one line "starts: S1 S2 ..." (none after the colon when the
// style's tables have no pattern for the counts).
class ChordsRhythmCommand : public Subcommand
{
public:
    static juce::String usage() { return "usage: tonalyx chords rhythm --style STYLE --bars N --chords M [--seed N]"; }

    juce::String parse (const juce::StringArray& args) override;
    int run() override;

private:
    juce::String style;
    int bars = 0;
    int chords = 0;
    bool seeded = false;
    juce::int64 seed = 0;
};
