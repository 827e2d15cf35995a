#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ChordProgressionModel;
class GeneratorModel;
class PluginModel;

// Page 0 of the generator view: the ways to get the chord progression the presets are
// rendered over (generate, import a MIDI file, load, go back to the loaded one).
// Message thread only.
class ChordProgressionChooseComponent : public juce::Component,
                                        public juce::ActionListener
{
public:
    explicit ChordProgressionChooseComponent (PluginModel* pluginModel);
    ~ChordProgressionChooseComponent() override;

    void setDisplayFromModel();

    void paint (juce::Graphics&) override {}
    void resized() override {}
    void actionListenerCallback (const juce::String&) override { setDisplayFromModel(); }

    PluginModel* pluginModel = nullptr;
    GeneratorModel* generatorModel = nullptr;
    ChordProgressionModel* chordProgressionModel = nullptr;
    juce::StringArray recentChordProgressionNames;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordProgressionChooseComponent)
};
