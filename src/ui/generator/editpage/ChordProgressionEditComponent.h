#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/generator/editpage/ChordProgressionDisplayComponent.h"

class ChordProgressionModel;
class GeneratorModel;
class PluginModel;

// Page 1 of the generator view: the chord progression in its lane, the associated scale,
// generating again, and "OK", which sends the generator on to the presets.
// Message thread only.
class ChordProgressionEditComponent : public juce::Component,
                                      public juce::ActionListener,
                                      public juce::ChangeListener
{
public:
    explicit ChordProgressionEditComponent (PluginModel* pluginModel);
    ~ChordProgressionEditComponent() override;

    void setDisplayFromModel (bool buttonsOnly, const juce::String& message);
    // Leaves the page; also called by the other identity's side bar.
    void okButtonClicked();

    void paint (juce::Graphics&) override {}
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    PluginModel* pluginModel = nullptr;
    GeneratorModel* generatorModel = nullptr;
    ChordProgressionModel* chordProgressionModel = nullptr;
    ChordProgressionDisplayComponent chordLane;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordProgressionEditComponent)
};
