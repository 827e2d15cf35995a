#pragma once

#include "Subcommand.h"

class ArdentixAudioProcessor;

// `tonalyx dump --out DIR`: writes what two builds must agree on byte for byte. For each
// flavour, in a home of its own: the page XML of every factory preset, each loaded into a
// page as the preset browser loads it (DIR/<flavour>/pages/<preset>.xml) and read whole as
// a state restore reads a page (DIR/<flavour>/restored/<preset>.xml), and the plug-in
// state of a fresh instance and of one with a few presets loaded onto its pages
// (DIR/<flavour>/state-*.bin). Without --flavour the tool runs itself once per flavour,
// because the folders are worked out once per process; a failure of one flavour takes back
// what the flavours before it put in place.
class DumpCommand : public Subcommand
{
public:
    static juce::String usage();

    juce::String parse (const juce::StringArray& args) override;
    int run() override;

private:
    int runAllFlavours() const;
    int runFlavour() const;

    juce::File out;
    juce::String flavour;   // empty: every flavour
    juce::File earlierInto; // where a flavour's run keeps its folder's earlier contents for the run of all (its hand-over)
};
