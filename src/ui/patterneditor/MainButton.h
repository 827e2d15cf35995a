#pragma once

#include "ui/patterneditor/StepDragButton.h"

// The type button of a step view: "-" empty, "#" stop, or the note value. A click cycles
// empty, note, stop; dropped onto another step's main button it moves the whole step
// there (with the Command key it copies it).
//
// Message thread only.
class MainButton : public StepDragButton
{
public:
    static constexpr const char* dragDescription = "_mainButton_";

    explicit MainButton (PluginModel* model);
    ~MainButton() override;

    void paint (juce::Graphics& g) override;
    void itemDropped (const SourceDetails& details) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainButton)
};
