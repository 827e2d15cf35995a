#pragma once

#include "Subcommand.h"

class PluginModel;

// `tonalyx player-presets`: turns the chord-row presets of the factory content into plain
// page presets for the page player. Each preset is loaded into the current page of a
// flavour "1" instance, which generates its patterns, and the generated page is written
// without its sub-project element. Package folders keep their info.txt and covers.
class PlayerPresetsCommand : public Subcommand
{
public:
    static juce::String usage();

    juce::String parse (const juce::StringArray& args) override;
    int run() override;

private:
    // Writes the generated page of one preset to target, named shownAs in a message; returns
    // an error text, empty on success.
    juce::String convert (PluginModel& model, const juce::File& preset, const juce::File& target, const juce::File& shownAs) const;

    juce::File from, to;
};
