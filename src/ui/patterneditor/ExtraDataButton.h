#pragma once

#include "ui/patterneditor/StepDragButton.h"

// The effects button of a step view: one bar per step effect, as high as the effect's
// chance and in the effect's colour of the step-effects editor. A click opens that
// editor for the step; dropped onto another step's effects button it moves the effects
// there (with the Command key it copies them).
//
// Message thread only.
class ExtraDataButton : public StepDragButton
{
public:
    static constexpr const char* dragDescription = "_extraDataButton_";

    explicit ExtraDataButton (PluginModel* model);
    ~ExtraDataButton() override;

    // The effects text last shown; the step view repaints when the step's text differs.
    juce::String lastExtraDataString { "init" };

    void paint (juce::Graphics& g) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    void paintEffectBars (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExtraDataButton)
};
