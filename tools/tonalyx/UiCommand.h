#pragma once

#include "Subcommand.h"

class ArdentixAudioProcessor;

// `tonalyx ui`: opens the editor of one flavour without a window, optionally clicks
// through it, and writes what it shows as a PNG. Prints the picture's size, one line per
// box, menu, window, URL, drag or file dialog the editor asked for, and with --time the
// times of a first and a second opening of the editor.
class UiCommand : public Subcommand
{
public:
    static juce::String usage();

    juce::String parse (const juce::StringArray& args) override;
    int run() override;

private:
    juce::String restoreState (ArdentixAudioProcessor& processor) const;

    juce::String flavour;
    juce::String identity { "Tonalyx" };
    juce::File png;
    int width = 0, height = 0;      // 0: the editor's own size
    double scale = 0.0;             // 0: not set
    bool vst3Wrapper = true;
    int page = -1;                  // below 0: not set
    juce::File stateXml;
    juce::File midiFile;            // none: nothing loaded into the converter
    juce::StringArray clicks;
    bool time = false;
};
