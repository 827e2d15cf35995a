#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GeneratorModel;
class PluginModel;

// The content of a side-panel frame: told the width it may use, it reports the height it
// needs for that width and refreshes itself from the models when the generator speaks.
// Message thread only.
class ModificatorPanelContent : public juce::Component
{
public:
    explicit ModificatorPanelContent (PluginModel* model);
    ~ModificatorPanelContent() override = default;

    virtual void setWidthForCalculation (int width);
    // message: the generator's message that caused the refresh (empty when none did).
    virtual void setDisplayFromModel (const juce::String& message) = 0;
    virtual int getHeightCalculated() = 0;

    PluginModel* const pluginModel;
    GeneratorModel* const generatorModel;
    int widthForCalculation = 100;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModificatorPanelContent)
};
