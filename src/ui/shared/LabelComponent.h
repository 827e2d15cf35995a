#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small caption that names a control: a dark rounded pill with short grey text,
// optionally with a small arrow on its right that points at the control beside it.
// With an empty text it is a plain pill behind a group of buttons. Draws with fixed
// colours and ignores the look and feel. Message thread only.
class LabelComponent : public juce::Component
{
public:
    LabelComponent() = default;
    ~LabelComponent() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override {}

    // Both repaint when the value changes (side panels change the text while shown).
    void setText (const juce::String& newText);
    void setShowsArrow (bool shouldShowArrow);

    const juce::String& getText() const noexcept { return text; }
    bool showsArrow() const noexcept { return arrow; }

    // The arrow takes this many pixels on the right, and is as high.
    static constexpr int arrowSize = 5;

private:
    juce::String text;
    bool arrow = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelComponent)
};
