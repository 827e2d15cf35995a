#pragma once

#include <memory>

#include "chords/ChordProgressionModel.h"
#include "core/PluginModel.h"
#include "tools/RecordingUserInteraction.h"

// A flavour-"2" instance for one run of a chords command: its chord-progression model,
// the boxes the model showed instead of asking the user, and the printout.
class ChordProgressionSession
{
public:
    ChordProgressionSession();
    ~ChordProgressionSession();

    ChordProgressionModel& model();
    GeneratorModel& generator();

    // The text of the last box the model showed; empty when it showed none.
    juce::String lastBoxMessage() const;
    // The number of boxes shown so far.
    int numBoxes() const;

    // Loads a progression's text form into the model, as a ".cps" file is loaded; the one
    // part that `chords generate` prints is the progression as made and as transformed.
    // Empty when it loaded; otherwise why not: the reason the model's box gave (a
    // progression beyond the longest one), that the text is no progression's, or that it
    // held no progression with notes.
    juce::String loadText (const juce::String& text, const juce::File& source);

    // "original:" and "transformed:", each followed by one "start-end [notes]" line per
    // chord, then "data: " and the text form of the progression.
    void print();

private:
    RecordingUserInteraction interaction;   // installed before the instance exists
    std::unique_ptr<PluginModel> plugin;

    JUCE_DECLARE_NON_COPYABLE (ChordProgressionSession)
};
