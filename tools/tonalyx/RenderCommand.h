#pragma once

#include "Subcommand.h"

// `tonalyx render`: renders one preset over a chord progression and prints its notes;
// renders every preset of a folder or of the shipped library and exports them as the
// generator's export does; or lists the shipped library, narrowed by the generator's
// search text and tags.
class RenderCommand : public Subcommand
{
public:
    static juce::String usage();
    // C, A minor, F and G, one bar each, as a chord-progression data string.
    static juce::String defaultProgressionText();

    juce::String parse (const juce::StringArray& args) override;
    int run() override;

private:
    juce::File chords;          // none: the default progression
    juce::String presetName;
    juce::File script;
    juce::File library;
    juce::File out;
    juce::String outGiven;      // --out as typed
    bool dump = false;
    bool list = false;
    bool libraryAll = false;
    juce::String searchText;
    juce::StringArray tags;
    int threads = 0;
};
