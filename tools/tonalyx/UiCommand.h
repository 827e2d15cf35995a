#pragma once

#include <vector>

#include "Subcommand.h"
#include "tools/RunFiles.h"

class ArdentixAudioProcessor;

// `tonalyx ui`: opens the editor of one flavour without a window, optionally clicks
// through it (answering its menus and file dialogs, keeping the files dragged out of it),
// and writes what it shows as a PNG. Prints the picture's size, one line per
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

    // One click with the answers queued for what it opens: the menu paths and files
    // given after it on the command line. The first group may have no click.
    struct Step
    {
        juce::String click;
        juce::StringArray menus;
        juce::Array<juce::File> files;
    };

    static juce::String stepsFrom (const std::vector<std::pair<juce::String, juce::String>>& given, std::vector<Step>& steps);

    juce::String flavour;
    juce::String identity { "Tonalyx" };
    juce::File png;
    int width = 0, height = 0;      // 0: the editor's own size
    double scale = 0.0;             // 0: not set
    bool vst3Wrapper = true;
    int page = -1;                  // below 0: not set
    juce::File stateXml;
    juce::File midiFile;            // none: nothing loaded into the converter
    std::vector<Step> steps;
    juce::File dropFolder;          // none: dragged files are not kept
    bool time = false;
    RunFiles files;
};
