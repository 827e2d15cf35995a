#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

#include "ui/generator/panels/ModificatorPanelContent.h"
#include "ui/shared/LabelComponent.h"
#include "ui/shared/RasterSliderLookAndFeel.h"

// The render settings of every preset: octave shift, swing amount and grid, speed factor
// and, when the product asks for it ("showExternalInputChoiceField" 1), the input kind and
// a fixed velocity. A change stops the previews, marks every preset for a new render and
// is announced by the generator; an unchanged value does nothing. Swing is stored once,
// when a drag of its slider ends. The panel keeps no settings of its own. Message thread.
class SwingAndOctavePanel : public ModificatorPanelContent,
                            public juce::Timer
{
public:
    explicit SwingAndOctavePanel (PluginModel* model);
    ~SwingAndOctavePanel() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void setWidthForCalculation (int) override {}
    void setDisplayFromModel (const juce::String& message) override;
    int getHeightCalculated() override { return heightCalculated; }
    void timerCallback() override {}

    static constexpr int swingRadioGroup = 345345;

    // Speed factors by item id of the speed box (id 1 only with "showTempoField025" 1).
    static double speedForItemId (int id);
    static int itemIdForSpeed (double speed);

private:
    // Stores a value that differs from the generator's, then stops the previews, marks
    // the presets for a new render and announces the change.
    void applySetting (bool stopPreviewsFirst, const std::function<void()>& store, const char* message);
    void swingDragEnded();

    RasterSliderLookAndFeel rasterLookAndFeel;
    juce::Slider octaveSlider;
    juce::Slider swingSlider;
    juce::TextButton swingGrid16Button { "16" };
    juce::TextButton swingGrid8Button { "8" };
    LabelComponent octaveLabel;
    LabelComponent swingLabel;
    juce::ComboBox speedBox;
    LabelComponent inputLabel;
    juce::ComboBox inputBox;
    LabelComponent velocityLabel;
    juce::ComboBox velocityBox;
    int heightCalculated = 20;
    const bool showInputRow;
    bool swingDragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwingAndOctavePanel)
};
