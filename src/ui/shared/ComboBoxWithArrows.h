#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

// A combo box between two arrow buttons that select the previous and the next item.
// The arrows stop at both ends. Owners fill the box, read it and set its onChange
// through comboBox; a step notifies asynchronously, so onChange runs after the click.
// Message thread only.
class ComboBoxWithArrows : public juce::Component
{
public:
    ComboBoxWithArrows();
    ~ComboBoxWithArrows() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    // Selects the item before (-1) or after (+1) the current one. With nothing selected
    // it steps from the last item whose text equals the shown text without its trailing
    // white space; it does nothing when there is no such item or the step leaves the list.
    void goUpOrDown (int direction);

    const std::unique_ptr<juce::ComboBox> comboBox;

    // Width of each arrow button, and the gap between it and the box.
    static constexpr int arrowWidth = 13;
    static constexpr int arrowGap = 2;

private:
    juce::DrawableButton previousButton { "arrowLeft", juce::DrawableButton::ImageFitted };
    juce::DrawableButton nextButton { "arrowRight", juce::DrawableButton::ImageFitted };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxWithArrows)
};
