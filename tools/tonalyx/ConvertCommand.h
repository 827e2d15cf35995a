#pragma once

#include "Subcommand.h"

class MidiConverterModel;

// `tonalyx convert`: loads a MIDI file into a converter model as the converter dialog
// does, sets the window and the switches through the model, and prints the window and
// the pattern string of group 0.
class ConvertCommand : public Subcommand
{
public:
    static juce::String usage();

    juce::String parse (const juce::StringArray& args) override;
    int run() override;

private:
    // Sets --start and --end; what the window could not take, one line each.
    juce::StringArray placeWindow (MidiConverterModel& model) const;

    juce::File file;
    int ticksPerStep = 0;           // 0: the model's own
    bool hasStart = false, hasEnd = false;
    int start = 0, end = 0;
    bool sustain = false, normalize = false, groupAll = false, triggersFromNotes = false;
};
