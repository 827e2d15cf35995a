#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/generator/panels/ModificatorPanelContent.h"
#include "ui/shared/LabelComponent.h"

// The preview sound and the output gain in one row. The sound list is rebuilt from the
// generator on every refresh. Message thread only.
class SoundPanel : public ModificatorPanelContent
{
public:
    // The flag is the owner's; nothing here depends on it.
    SoundPanel (PluginModel* model, bool inSideBar);
    ~SoundPanel() override = default;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void setDisplayFromModel (const juce::String& message) override;
    int getHeightCalculated() override { return 33; }

    // Fills the sound box from the generator's sound names and selects its sound
    // ("Automatic" when that is not listed); "---" entries become separators.
    void populateSounds();

private:
    void gainChanged();

    LabelComponent soundLabel;
    juce::ComboBox soundBox;
    LabelComponent gainLabel;
    juce::Slider gainSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundPanel)
};
