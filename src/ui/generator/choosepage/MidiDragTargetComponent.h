#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ChordProgressionModel;
class GeneratorModel;
class PluginModel;

// The area of the chooser page onto which one MIDI chord file is dropped from outside;
// the file goes to the chord-progression model, which reports what it cannot read.
// Message thread only.
class MidiDragTargetComponent : public juce::Component,
                                public juce::FileDragAndDropTarget
{
public:
    static constexpr const char* idleText = "Drop a MIDI\nchord progression here";
    static constexpr const char* hoverText = "Drop file to load\nchord progression";
    static constexpr const char* filePatterns = "*.mid; *.midi";

    explicit MidiDragTargetComponent (PluginModel* pluginModel);
    ~MidiDragTargetComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray&, int, int) override {}
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isDragOver = false;
    PluginModel* pluginModel = nullptr;
    GeneratorModel* generatorModel = nullptr;
    ChordProgressionModel* chordProgressionModel = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDragTargetComponent)
};
